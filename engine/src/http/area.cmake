# HTTP requests over libcurl's multi interface; the only place that includes curl headers.
engine_area(http SOURCES src/http/HttpClient.cpp PUBLIC_LIBS engine::tasks PRIVATE_LIBS CURL::libcurl)

# A scripted loopback HTTP(S) server for tests (never used by the game). The packaged library is
# compiled with these features, and every file that includes its header must agree with them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(engine_http_testkit STATIC src/http/LoopbackHttpServer.cpp)
target_include_directories(engine_http_testkit PUBLIC "${ENGINE_INC}")
target_link_libraries(engine_http_testkit PUBLIC PkgConfig::CPPHTTPLIB engine::loop Threads::Threads
  PRIVATE OpenSSL::SSL OpenSSL::Crypto)
add_library(engine::http_testkit ALIAS engine_http_testkit)
