// The end of the process: a thread other than the main one asks for it, and
// the main thread runs the command's finisher and exits, also when it sits
// in the shell waiting for a line that never comes; the first status asked
// for is the process's.
#include "qy_harness.h"
#include "qy_platform.h"
#include "qytool.h"
#include "ushell.h"

#include <gtest/gtest.h>

#include <atomic>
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

// Threads other than the main one that have slept on the platform: a thread
// that asked for the end sleeps only once it has parked.
std::atomic<int> g_parked{0};
thread_local bool t_parked = false;
qy_platform_ops g_counting_ops;

void counting_sleep(uint64_t us)
{
    if (!pthread_equal(pthread_self(), g_main) && !t_parked) {
        t_parked = true;
        g_parked.fetch_add(1);
    }
    qyp_system_ops()->sleep_us(us);
}

void wait_parked(int n)
{
    while (g_parked.load() < n)
        std::this_thread::yield();
}

// A thread asks for the end with 3 and parks; then someone else asks with 5.
// The first status is the command's result, and the main thread runs the
// finisher once.
TEST(QytoolEnd, TheFirstStatusAskedForIsTheResult)
{
    struct {
        const char *second;
        bool own_thread;
    } cases[] = {{"a second thread", true}, {"the main thread", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        qy_temp_dir dir;
        bool own_thread = c.own_thread;
        auto r = qy_run_in_child(dir.path(), "", {}, [own_thread]() -> int {
            g_counting_ops = *qyp_system_ops();
            g_counting_ops.sleep_us = counting_sleep;
            qyp_set_ops(&g_counting_ops);
            g_main = pthread_self();
            qytool_main_thread_mark();
            qytool_finisher_set(finish);
            std::thread([] { qytool_end(3); }).detach();
            wait_parked(1);
            if (!own_thread)
                qytool_end(5);   // ends the process here
            std::thread([] { qytool_end(5); }).detach();
            wait_parked(2);
            qytool_end_wait();
        });
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_EQ(r.out, "finished 3 on the main thread\n") << r.err;
    }
}

} // namespace
