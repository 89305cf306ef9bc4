/*
 * Locates ROM images and runs the headless runner as a child process, with its output sent to
 * temporary files. Both forms of run_runner build the argument list, start the child, wait for it,
 * then read the files back and delete them. The plain form uses posix_spawn, while the form with a
 * setting forks so that it can apply resource limits before the exec.
 */
#include "tests/support/roms.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tarnwick::test {

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string shared_roms_folder() {
    const char* configured = std::getenv("TARNWICK_SHARED_ROMS");
    const std::filesystem::path folder = configured != nullptr ? configured : TARNWICK_SHARED_ROMS_DEFAULT;
    // A configured folder that does not exist gives an empty result too; the built-in default is
    // not tried in its place.
    return std::filesystem::is_directory(folder) ? folder.string() : std::string();
}

std::string shared_rom(const std::string& relative) {
    const std::string folder = shared_roms_folder();
    if (folder.empty()) return {};
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    return std::filesystem::is_regular_file(path) ? path.string() : std::string();
}

std::string our_rom(const std::string& name) {
    return (std::filesystem::path(TARNWICK_ROM_DIR) / (name + ".nes")).string();
}

RunnerResult run_runner(const std::vector<std::string>& arguments, const RunnerSetting& setting) {
    static int serial = 0;
    // Each overload counts from 1 on its own, so the differing name prefixes keep their files
    // apart.
    const auto base = std::filesystem::temp_directory_path() /
                      ("tarnwick-limited-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    // A path given by the caller is used as it is; the file is neither read back nor deleted
    // afterwards.
    const std::string out_path = setting.stdout_path.empty() ? base.string() + ".out" : setting.stdout_path;
    const std::string err_path = base.string() + ".err";
    std::vector<std::string> words = {TARNWICK_RUNNER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must not change from here until the
    // exec.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    RunnerResult result;
    // fork and exec rather than spawn: the limits must hold in the child only.
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // A file size limit then fails the write instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        // Limits come after the files are open, so a low descriptor limit cannot stop those opens.
        // A limit that cannot be set ends the child with 127, so the runner does not start without
        // it.
        for (const auto& [resource, value] : setting.limits) {
            const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
            if (setrlimit(resource, &limit) != 0) _exit(127);
        }
        execv(argv[0], argv.data());
        // Reached just when execv fails. _exit skips the exit handlers and buffered output that
        // the child copied from the test process.
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal is reported as 128 plus its number, so signal 9 gives 137. If
        // the fork failed, the status stays at -1.
        result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (setting.stdout_path.empty()) {
        result.out = slurp(out_path);
        std::filesystem::remove(out_path);
    }
    result.err = slurp(err_path);
    std::filesystem::remove(err_path);
    return result;
}

RunnerResult run_runner(const std::vector<std::string>& arguments) {
    static int serial = 0;
    const auto base = std::filesystem::temp_directory_path() /
                      ("tarnwick-runner-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    const std::string out_path = base.string() + ".out", err_path = base.string() + ".err";

    std::vector<std::string> words = {TARNWICK_RUNNER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirections are carried out in the child, so the test's own standard streams stay as
    // they are.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    RunnerResult result;
    pid_t child = 0;
    // posix_spawn returns an error number, with 0 for success. On failure the exit status stays at
    // -1.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after waitpid, when the runner has ended and its output is complete.
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

}  // namespace tarnwick::test
