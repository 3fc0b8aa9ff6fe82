// Program entry, command table and dispatcher.
#include "qytool.h"
#include "qytool_cmds.h"
#include "qytool_event.h"
#include "qytool_help.h"
#include "qytool_msg.h"

#include "hal_pcs_base.h"
#include "qy_platform.h"
#include "ushell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The single context shared by every handler. g_cmd_context is pointed at it in qytool_init, and
// qytool_get_cmd_ctx returns it.
static qytool_cmd_ctx ctx;
qytool_cmd_ctx *g_cmd_context;
int lock_fd = -1;   // kept for the driver's one-tool rule, which the driver enforces itself

// Each row holds its '|'-separated names, the no-device flag (low byte 1 means no device word
// follows), the handler and the help text. The null-names row ends every walk of the table.
// qytool_init compares the names strings exactly for its special cases, so renaming a row changes
// how it is dispatched.
const qytool_cmd_option args[QYTOOL_ARGS_ROWS] = {
    {"", 0, nullptr, qytool_help_general, 0},
    {"-h|--help", 1, qytool_show_usage, qytool_help_help, 0},
    {"-v|--version", 1, qytool_show_version, qytool_help_version, 0},
    {"bl1", 0, qyts_do_bl1, qytool_help_bl1, 0},
    {"-f|-fw|fwupdate", 0, do_fw_update, qytool_help_fwupdate, 0},
    {"repair", 1, do_fw_repair, qytool_help_repair, 0},
    {"fget|log", 0, qytool_log_get, qytool_help_log, 0},
    {"diag", 0, do_mts_diag, qytool_help_diag, 0},
    {"stat", 0, do_mts_dpu_stat, qytool_help_stat, 0},
    {"regsdump", 0, qytool_do_gregs, qytool_help_regsdump, 0},
    {"regsmem|devmem", 0, qytool_do_regsmem, qytool_help_regsmem, 0},
    {"hwread", 0, qytool_do_hwread, qytool_help_hwread, 0},
    {"eeupdate", 0, qytool_sn_mac_addr_send, qytool_help_eeupdate, 0},
    {"mac_info", 0, qytool_mac_addr_get, qytool_help_mac_info, 0},
    {"reset", 0, qytool_qyvara_reset_process, nullptr, 0},
    {"fput", 0, qyts_do_fput, qytool_help_fput, 0},
    {"einj", 0, qytool_ras_einj, qytool_help_einj, 0},
    {"shell", 0, qytool_shell, qytool_help_shell, 0},
    {"link", 0, qytool_linkInfo_get, qytool_help_link, 0},
    {"prt_rv_bb", 1, qytool_print_riscv_bb, qytool_help_prt_rv_bb, 0},
    {"show_os_status", 1, qytool_show_os_status, qytool_help_show_os_status, 0},
    {"flash", 0, qyts_do_flash, qytool_help_flash, 0},
    {"set_vf_status", 0, qytool_set_vf_status, qytool_help_set_vf_status, 0},
    {"sn_info", 0, qytool_sn_get, qytool_help_sn_info, 0},
    {"nvme", 0, qynvme_process_cmd, qytool_help_nvme, 0},
    {"temp_info", 0, qytool_temp_get, qytool_help_temp_info, 0},
    {"rdmacfg", 0, qytool_rdmacfg, qytool_help_rdmacfg, 0},
    {"bar_test", 0, qytool_bar_test, qytool_help_bar_test, 0},
    {nullptr, 0, nullptr, nullptr, 0},
};

void fw_get_build_info(void) {}
void qytool_release_fd_lock(void) {}

qytool_cmd_ctx *qytool_get_cmd_ctx(void) { return &ctx; }

// Never returns. Every parser below treats it as its failure path, printing a hint to stderr and
// exiting with status 1.
void exit_bad_args(void)
{
    if (fprintf(stderr, "qytool: bad command line argument(s)\nFor more information run qytool -h\n") < 0)
        printf("qytools_err: [%s][%d] fprintf error!\n", __func__, __LINE__);
    qytool_release_fd_lock();
    exit(1);
}

void qytool_cmd_not_available(const char *name)
{
    printf("qytools_err: [%s][%d] the command %s is not available in this build!\n", __func__, __LINE__,
           name);
    qytool_release_fd_lock();
    exit(1);
}

// Compares the word with each '|'-separated segment in full, checking length first, so prefixes
// never match. For example, '-fw' fails against '-f', then matches the second segment of row 4 and
// returns 4, while 'fw' matches no segment of that row. Returns -1 for a null or unknown word.
int find_option(const char *word)
{
    if (!word)
        return -1;
    size_t wlen = strlen(word);
    for (int i = 1; i < QYTOOL_ARGS_ROWS && args[i].names; ++i) {
        const char *p = args[i].names;
        for (;;) {
            const char *bar = strchr(p, '|');
            size_t len = bar ? size_t(bar - p) : strlen(p);
            if (len == wlen && strncmp(p, word, len) == 0)
                return i;
            if (!bar)
                break;
            p = bar + 1;
        }
    }
    return -1;
}

// A null help, as on the reset row, prints nothing.
void qytool_opts_show_usage(const char *help)
{
    if (help && printf("%s\n", help) < 0)
        printf("qytools_err: [%s][%d] fprintf error!\n", __func__, __LINE__);
}

// Prints each row's help in table order, including row 0's general text, and skips null ones. It
// stops with 1 at the first failed printf.
int qytool_show_usage(qytool_cmd_ctx *)
{
    for (int i = 0; i < QYTOOL_ARGS_ROWS && args[i].names; ++i) {
        if (!args[i].help)
            continue;
        if (printf("%s\n", args[i].help) < 0) {
            printf("qytools_err: [%s][%d] fprintf error!\n", __func__, __LINE__);
            return 1;
        }
    }
    return 0;
}

int qytool_show_version(qytool_cmd_ctx *)
{
    printf("*********QYTOOL_VERSION: %s*********\n", QYTOOL_VERSION);
    return 0;
}

int qytool_shell(qytool_cmd_ctx *) { return 0; }

int qytool_init(int argc, char **argv)
{
    fw_get_build_info();
    g_cmd_context = &ctx;
    // Marked before the timer and receive threads start: until then qytool_end treats every thread
    // as the main one, and the end signal and line-editor check are installed here.
    qytool_main_thread_mark();

    if (argc < 2)
        exit_bad_args();
    argc--;
    argv++;
    if (!argv[0])
        exit_bad_args();

    int idx = find_option(argv[0]);
    if (idx < 1)
        exit_bad_args();
    const qytool_cmd_option &row = args[idx];
    argc--;
    argv++;

    // 'qytool diag -h' leaves argc 1 and argv ['-h'], so the row's own help is printed. 'qytool
    // diag eth0 -h' leaves two words and goes on.
    if (argc == 1 && argv[0] && (strcmp(argv[0], "-h") == 0 || strcmp(argv[0], "--help") == 0)) {
        qytool_opts_show_usage(row.help);
        exit(0);
    }

    // For a row needing a device, 'qytool diag eth0 all' sets ctx.dev to 'eth0' and leaves argc 1,
    // argv ['all'].
    if ((row.no_device & 0xff) != 1) {
        if (argc < 1 || !argv[0])
            exit_bad_args();
        ctx.dev = argv[0];
        argc--;
        argv++;
    }
    ctx.argc = argc;
    ctx.argv = argv;

    if (strcmp(row.names, "-h|--help") == 0) {
        row.handler(&ctx);
        qytool_release_fd_lock();
        exit(0);
    }
    if (strcmp(row.names, "-v|--version") == 0) {
        row.handler(&ctx);
        exit(0);
    }
    // These three no-device commands run before the timer and any device setup, and the handler's
    // return value is the exit status.
    if (strcmp(row.names, "repair") == 0 || strcmp(row.names, "prt_rv_bb") == 0 ||
        strcmp(row.names, "show_os_status") == 0)
        exit(row.handler(&ctx));

    // Started for every command that gets past the checks above, on either device path.
    qytool_create_timer_5s();

    uint8_t kind = qytool_bdf_or_nic_type(&ctx);
    if (kind == QYTOOL_DEV_BDF) {
        // Only fwupdate and bl1 may name an address-type device; the bar channel must be set up
        // before their handler runs.
        if (strcmp(row.names, "-f|-fw|fwupdate") != 0 && strcmp(row.names, "bl1") != 0) {
            printf("qytools_err: [%s][%d] The command does not yet support BDF type!\n", __func__, __LINE__);
            exit(1);
        }
        int ret = qytool_bc_init(&ctx);
        if (ret != 0) {
            printf("qytools_err: [%s][%d] \r****Bar channel initialization has failed ret=%d****\n", __func__,
                   __LINE__, ret);
            exit(1);
        }
        // The handler's return value is dropped and control goes back to qytool_main.
        row.handler(&ctx);
        return 0;
    }
    if (kind != QYTOOL_DEV_NIC)
        exit_bad_args();

    int ret = jvqy_tools_socket_init(&ctx, uint8_t(row.no_device & 0xff));
    if (ret != 0) {
        printf("qytools_err: [%s][%d] jvqy_tools_socket_init failed, ret=%d!\n", __func__, __LINE__, ret);
        qytool_release_fd_lock();
        exit(1);
    }
    // Stored before jvqy_tools_event_info_register, which is given the whole context.
    ctx.pid = uint32_t(getpid());
    ret = jvqy_tools_event_info_register(&ctx);
    if (ret != 0) {
        printf("qytools_err: [%s][%d] jvqy_tools_event_info_register failed, ret=%d!\n", __func__, __LINE__,
               ret);
        qytool_release_fd_lock();
        exit(1);
    }
    if (qyp_thread_start(jvqy_tools_netlink_recv_msg, &ctx) != 0) {
        printf("mts_err: [%s][%d]Error creating recv msg thread !\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    // Polls gdw_recv_ready once a second. The counter passes 20 only after the 21st sleep, so the
    // wait lasts about 21 seconds at most.
    int wait_recv_ready_time = 0;
    while (gdw_recv_ready.load() == 0) {
        qyp_sleep_s(1);
        if (++wait_recv_ready_time > 20) {
            printf("mts_err: [%s][%d]wait_recv_ready_time = %d\n", __func__, __LINE__, wait_recv_ready_time);
            qytool_release_fd_lock();
            // Without the receive thread no card answer can arrive: a failure.
            exit(1);
        }
    }
    // Runs only once the receive thread reports ready, so card answers to its requests can be
    // received.
    row.handler(&ctx);
    return 0;
}

int qytool_main(int argc, char **argv)
{
    // Called before qytool_init, so the register bases are set before any handler runs.
    HalPcsRegBaseSet(0, 0, 0x100000, 0x500000);
    qytool_init(argc, argv);
    // While this flag is set, a thread calling qytool_end keeps sending the end signal so that
    // ushell_main's blocked read returns.
    qytool_main_in_shell(true);
    ushell_main(argc, argv);
    qytool_main_in_shell(false);
    // A command whose answers are still arriving as card events ends once
    // its silence callback or an event handler asks for the end; leaving now
    // would lose those answers.
    if (g_silence_cb.fn.load() != nullptr || qytool_end_requested())
        qytool_end_wait();
    return 0;
}
