#pragma once
// The game's executable (PEGHERO_PATH, set by the test target) run as a player runs it: started
// with arguments, its stdout and stderr in a file, waited for, and signalled on the way.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace apptest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct RunResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string output;
};

class GameProcess {
  public:
    // Starts the executable; Running() is false when it could not be.
    GameProcess(const std::vector<std::string>& args, std::string outputFile)
        : _outputFile(std::move(outputFile)) {
        std::vector<std::string> all = {PEGHERO_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, _outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            Wait();
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Running() const { return _pid > 0; }
    bool Signal(int signal) const { return _pid > 0 && kill(_pid, signal) == 0; }
    RunResult Wait() {
        RunResult run;
        if (_pid > 0) {
            int status = 0;
            waitpid(_pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            _pid = 0;
        }
        run.output = ReadFile(_outputFile);
        return run;
    }

  private:
    std::string _outputFile;
    pid_t _pid = 0;
};

// Runs the executable with `args` to its end.
inline RunResult RunGame(const std::vector<std::string>& args, const std::string& outputFile) {
    return GameProcess(args, outputFile).Wait();
}

}  // namespace apptest
