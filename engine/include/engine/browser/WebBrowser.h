#pragma once
// Opening a web page in the system browser. Only https addresses are opened; anything else is
// refused with a warning in the debug log. The opener is injectable, so tests record the address
// instead of launching a browser. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::browser {

class IWebPageOpener {
  public:
    virtual ~IWebPageOpener() = default;
    // Hands a checked https address to the browser; false when it could not be started.
    virtual bool Open(const std::string& url) = 0;
};

// Starts a program with posix_spawn and an argument vector (never a shell): the command followed
// by the address as one argument. The program is named by its absolute path and never looked up in
// PATH, where another program could stand in for it; a command that is not an absolute path is
// refused with a warning. The child is reaped in the background.
class ProcessWebPageOpener final : public IWebPageOpener {
  public:
    static constexpr const char* DefaultProgram = "/usr/bin/xdg-open";

    explicit ProcessWebPageOpener(std::vector<std::string> command = {DefaultProgram});
    bool Open(const std::string& url) override;

  private:
    std::vector<std::string> _command;
};

class WebBrowser {
  public:
    // True for "https://<host>..." with no whitespace or control characters.
    static bool IsOpenableUrl(std::string_view url);
    // Opens `url` through the installed opener; false (and a warning) when it is refused or fails.
    static bool OpenUrl(std::string_view url);
    // Replaces the opener (null: back to the default process opener). Returns the previous one.
    static std::shared_ptr<IWebPageOpener> SetOpener(std::shared_ptr<IWebPageOpener> opener);
};

}  // namespace engine::browser
