// The end of the process: a thread other than the main one asks for it, and
// the main thread runs the command's finisher and exits, also when it sits
// in the shell waiting for a line that never comes.
#include "qy_harness.h"
#include "qy_platform.h"
#include "qytool.h"
#include "ushell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

pthread_t g_main;

void finish(int status)
{
    printf("finished %d on the %s thread\n", status, pthread_equal(pthread_self(), g_main) ? "main" : "other");
}

TEST(QytoolEnd, AThreadAsksAndTheMainThreadEndsTheProcessEvenFromTheShell)
{
    qy_temp_dir dir;
    auto r = qy_run_in_child(dir.path(), "", {}, [] {
        qyp_set_ops(qyp_system_ops());   // real time: the shell's read really blocks
        int fds[2];
        // The write end stays open: the shell's input never ends.
        if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) < 0)
            return 100;
        g_main = pthread_self();
        qytool_main_thread_mark();
        qytool_finisher_set(finish);
        std::thread([] {
            usleep(100000);
            qytool_end(3);
        }).detach();
        qytool_main_in_shell(true);
        ushell_main(0, nullptr);
        qytool_main_in_shell(false);
        printf("shell left\n");
        qytool_end_wait();
    });
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("shell left\nfinished 3 on the main thread\n"), std::string::npos) << r.out;
}

} // namespace
