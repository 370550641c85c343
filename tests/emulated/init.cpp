// The first and only process of the emulated machine on which
// scripts/test-avx512-emulated.sh runs the blur's kernel tests: it opens the
// console, says whether the processor has what the AVX-512 path needs (by
// the compiler's own check, as the tests choose their paths), runs
// /box_blur_kernels_tests with the arguments the kernel passed after "--"
// (gtest's), prints how that program ended on one line that the script
// reads, and powers the machine off. Process 1 must never return: the
// kernel would panic.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* testProgram = "/box_blur_kernels_tests";

// The kernel starts process 1 without an open console when the initramfs
// has no /dev/console; devtmpfs provides one.
void openConsole() {
    mkdir("/dev", 0755);
    if (mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr) != 0 && errno != EBUSY) {
        return;
    }
    const int console = open("/dev/console", O_RDWR);
    if (console < 0) {
        return;
    }
    for (int standard = 0; standard <= 2; ++standard) {
        dup2(console, standard);
    }
    if (console > 2) {
        close(console);
    }
}

// Runs the test program with this process's arguments after its own name
// and returns the line that tells how it ended.
void runTests(char** argv, char* result, size_t size) {
    argv[0] = const_cast<char*>(testProgram);
    const pid_t child = fork();
    if (child < 0) {
        snprintf(result, size, "not started: fork: %s", strerror(errno));
        return;
    }
    if (child == 0) {
        execv(testProgram, argv);
        fprintf(stderr, "init: %s: %s\n", testProgram, strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            snprintf(result, size, "not waited for: %s", strerror(errno));
            return;
        }
    }
    if (WIFEXITED(status)) {
        snprintf(result, size, "exit status %d", WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        snprintf(result, size, "killed by signal %d", WTERMSIG(status));
    } else {
        snprintf(result, size, "ended with wait status %d", status);
    }
}

}  // namespace

int main(int, char** argv) {
    openConsole();
    __builtin_cpu_init();
    const bool avx512f = __builtin_cpu_supports("avx512f") != 0;
    const bool avx512bw = __builtin_cpu_supports("avx512bw") != 0;
    printf("init: processor has avx512f %s, avx512bw %s\n", avx512f ? "yes" : "no",
           avx512bw ? "yes" : "no");
    fflush(stdout);
    char result[96];
    runTests(argv, result, sizeof result);
    printf("init: box_blur_kernels_tests %s\n", result);
    fflush(stdout);
    // The serial port sends what the console holds after the program has
    // written it; powering off before it is sent would lose the end.
    tcdrain(STDOUT_FILENO);
    sync();
    reboot(RB_POWER_OFF);
    // Only where the machine cannot be powered off: wait for the script to
    // end it.
    for (;;) {
        pause();
    }
}
