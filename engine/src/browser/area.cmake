# Opening web pages in the system browser (https only, posix_spawn with an argument vector).
engine_area(browser SOURCES src/browser/WebBrowser.cpp PUBLIC_LIBS engine::log Threads::Threads)
