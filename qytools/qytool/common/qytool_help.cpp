/*
 * Holds one fixed usage text per row of the command table in qytool_main.cpp, each a constant
 * pointer to a string literal. Two paths print them. For -h or --help, qytool_show_usage walks the
 * table in order and prints every non-null text, starting with the general one in row 0. When the
 * only word after a command is -h or --help, qytool_init prints that row's text alone through
 * qytool_opts_show_usage. The texts are only printed, so their wording has no effect on how
 * arguments are parsed.
 */
#include "qytool_help.h"

// Belongs to row 0, whose names are empty. find_option starts its search at row 1, so this text is
// reached only through the full listing, where it comes first.
const char *const qytool_help_general =
    "NAME:\n"
    "    qytool\n"
    "SYNOPSIS:\n"
    "    qytool <command> <device> [OPTIONS]\n"
    "DESCRIPTION:\n"
    "    Qyvara toolkit support firmware update, hardware diagnosis, statistics, register r/w/dump,\n"
    "    log collection, etc.\n";

// The example 'qytool diag -h' works because qytool_init checks for a lone -h right after the
// command word, before any device is taken. It prints qytool_help_diag and exits 0.
const char *const qytool_help_help =
    "    COMMAND:\n"
    "        -h|--help\n"
    "    SYNOPSIS:\n"
    "        qytool -h\n"
    "    DESCRIPTION:\n"
    "        Display help message\n"
    "    EXAMPLES:\n"
    "        qytool -h\n"
    "        qytool diag -h\n";

// Its row is marked as taking no device, so 'qytool -v' needs no further word. The handler prints
// QYTOOL_VERSION and qytool_init exits 0 before the timer or any device setup starts.
const char *const qytool_help_version =
    "    COMMAND:\n"
    "        -v|--version\n"
    "    SYNOPSIS:\n"
    "        qytool -v\n"
    "    DESCRIPTION:\n"
    "        Display qytool version message\n"
    "    EXAMPLES:\n"
    "        qytool -v\n";

// The example passes a PCI address. qytool_init accepts an address-type device only for this
// command and fwupdate, and runs qytool_bc_init before the handler.
const char *const qytool_help_bl1 =
    "    COMMAND:\n"
    "        bl1\n"
    "    SYNOPSIS:\n"
    "        qytool bl1 <bdf> <bin file>\n"
    "    DESCRIPTION:\n"
    "        update of BL1\n"
    "    EXAMPLES:\n"
    "        qytool bl1 0000:81:00.0 bl1.bin\n";

// Any of the three names separated by bars selects this row, since find_option compares each whole
// segment. Both examples are accepted because this command is allowed on both device kinds.
const char *const qytool_help_fwupdate =
    "    COMMAND:\n"
    "        -f|-fw|fwupdate\n"
    "    SYNOPSIS:\n"
    "        qytool fwupdate <device> <version package>\n"
    "    DESCRIPTION:\n"
    "        firmware update\n"
    "    EXAMPLES:\n"
    "        qytool fwupdate eth0 qyvara_fw.bin\n"
    "        qytool fwupdate 0000:81:00.0 qyvara_fw.bin\n";

// The repair row takes no device, so the package name stays as ctx->argv[0]. The handler's return
// value becomes the exit status directly, with no timer or socket set up.
const char *const qytool_help_repair =
    "    COMMAND:\n"
    "        repair\n"
    "    SYNOPSIS:\n"
    "        qytool repair <version package>\n"
    "    DESCRIPTION:\n"
    "        firmware repair\n"
    "    EXAMPLES:\n"
    "        qytool repair qyvara_fw.bin\n";

// fget and log select the same row and the same handler.
const char *const qytool_help_log =
    "    COMMAND:\n"
    "        fget|log\n"
    "    SYNOPSIS:\n"
    "        qytool log <device> all <log storage path>\n"
    "    DESCRIPTION:\n"
    "        log collection\n"
    "    EXAMPLES:\n"
    "        qytool log eth0 all /home/log\n";

// In 'qytool diag eth0 all', eth0 goes to ctx->dev and 'all' reaches the handler as ctx->argv[0]
// with ctx->argc 1.
const char *const qytool_help_diag =
    "    COMMAND:\n"
    "        diag\n"
    "    SYNOPSIS:\n"
    "        qytool diag <device> {all|vqm||pcie|np|pcsmac}\n"
    "    DESCRIPTION:\n"
    "        hardware diagnosis\n"
    "    EXAMPLES:\n"
    "        qytool diag eth0 all\n"
    "        qytool diag eth0 pcsmac\n";

const char *const qytool_help_stat =
    "    COMMAND:\n"
    "        stat\n"
    "    SYNOPSIS:\n"
    "        qytool stat <device> {all|vqm||pcie|np|pcsmac}\n"
    "    DESCRIPTION:\n"
    "        hardware statistics\n"
    "    EXAMPLES:\n"
    "        qytool stat eth0 all\n"
    "        qytool stat eth0 pcsmac\n";

// Every example names an interface, which takes the netlink path in qytool_init: socket, event
// registration and a receive thread, waited for up to about 21 seconds before the handler runs.
const char *const qytool_help_regsdump =
    "    COMMAND:\n"
    "        regsdump\n"
    "    SYNOPSIS:\n"
    "        qytool regsdump <device> all --file <regsdump result file path>\n"
    "        qytool regsdump <device> {|vqm||pcie|np|pcsmac} all --file <regsdump result file path>\n"
    "        qytool regsdump <device> {|vqm||pcie|np|pcsmac} range <baseAddr> <size>\n"
    "    DESCRIPTION:\n"
    "        register dump\n"
    "    EXAMPLES:\n"
    "        qytool regsdump eth0 all --file /home/regsdump.txt\n"
    "        qytool regsdump eth0 pcsmac all --file /home/regsdump.txt\n"
    "        qytool regsdump eth0 pcsmac range 0x100000 0x100\n";

// regsmem and devmem are aliases of one row.
const char *const qytool_help_regsmem =
    "    COMMAND:\n"
    "        regsmem|devmem\n"
    "    SYNOPSIS:\n"
    "        qytool regsmem|devmem <device> {|vqm||pcie|np|pcsmac} (addr) <baseAddr>\n"
    "        qytool regsmem|devmem <device> {|vqm||pcie|np|pcsmac} (addr) <baseAddr> <value>\n"
    "    DESCRIPTION:\n"
    "        single register read or write\n"
    "    EXAMPLES:\n"
    "        qytool regsmem eth0 pcsmac addr 0x100000\n"
    "        qytool regsmem eth0 pcsmac addr 0x100000 0x1\n";

const char *const qytool_help_hwread =
    "    COMMAND:\n"
    "        hwread\n"
    "    SYNOPSIS:\n"
    "        qytool hwread <device> {register json file}[option1]\n"
    "    DESCRIPTION:\n"
    "        read registers and their bit fields described by a json file\n"
    "    EXAMPLES:\n"
    "        qytool hwread eth0 regs.json\n"
    "        qytool hwread eth0 regs.json --offset 0x100\n";

// The rules are enforced in qytool_eeupdate.cpp. sn= must be exactly 12 characters. mac= must be
// 12 hex digits, with or without a colon after every two, not all zero and without the low bit of
// the first byte set. nic= must be a decimal from 0 to 9.
const char *const qytool_help_eeupdate =
    "    COMMAND:\n"
    "        eeupdate\n"
    "    SYNOPSIS:\n"
    "        qytool eeupdate <device> mac=<mac addr> nic=<mac index>\n"
    "        qytool eeupdate <device> sn=<serial number>\n"
    "    DESCRIPTION:\n"
    "        update the mac address or the serial number (12 characters)\n"
    "    EXAMPLES:\n"
    "        qytool eeupdate eth0 mac=00:11:22:33:44:55 nic=0\n"
    "        qytool eeupdate eth0 sn=QY0123456789\n";

// The second mac_info word is not the command: after the device is taken, it is left in
// ctx->argv[0] for the handler.
const char *const qytool_help_mac_info =
    "    COMMAND:\n"
    "        mac_info\n"
    "    SYNOPSIS:\n"
    "        qytool mac_info <device> mac_info\n"
    "    DESCRIPTION:\n"
    "        get the mac addresses of the card\n"
    "    EXAMPLES:\n"
    "        qytool mac_info eth0 mac_info\n";

const char *const qytool_help_fput =
    "    COMMAND:\n"
    "        fput\n"
    "    SYNOPSIS:\n"
    "        qytool fput <device> <flash partition name|card file path> <bin file>\n"
    "    DESCRIPTION:\n"
    "        put a file into a flash partition or into the card file system\n"
    "    EXAMPLES:\n"
    "        qytool fput eth0 bl1 bl1.bin\n"
    "        qytool fput eth0 /root/test.bin test.bin\n";

const char *const qytool_help_einj =
    "    COMMAND:\n"
    "        einj\n"
    "    SYNOPSIS:\n"
    "        qytool einj <device> <error_type> <param1>\n"
    "    DESCRIPTION:\n"
    "        ras error injection\n"
    "    EXAMPLES:\n"
    "        qytool einj eth0 1 0\n";

// Its handler in qytool_main.cpp returns 0 at once. Like every command whose handler returns to
// qytool_init, it is followed by ushell_main in qytool_main.
const char *const qytool_help_shell =
    "    COMMAND:\n"
    "        shell\n"
    "    SYNOPSIS:\n"
    "        qytool shell eth0 <fun_name> <param1>\n"
    "    DESCRIPTION:\n"
    "        NOT SUPPORTED\n"
    "    EXAMPLES:\n"
    "        qytool shell eth0\n";

const char *const qytool_help_link =
    "    COMMAND:\n"
    "        link\n"
    "    SYNOPSIS:\n"
    "        qytool link <device> -m\n"
    "        qytool link <device> --cable --read --page <page num> --offset <page offset> --length <read length>\n"
    "    DESCRIPTION:\n"
    "        link and cable information\n"
    "    EXAMPLES:\n"
    "        qytool link eth0 -m\n"
    "        qytool link eth0 --cable --read --page 0 --offset 0 --length 128\n";

const char *const qytool_help_prt_rv_bb = "";

// Takes no device word, so the bus address is not put in ctx->dev; it stays in ctx->argv[0]. The
// handler's result becomes the exit status.
const char *const qytool_help_show_os_status =
    "    COMMAND:\n"
    "        show_os_status\n"
    "    SYNOPSIS:\n"
    "        qytool show_os_status <pcie_bus_id>\n"
    "    DESCRIPTION:\n"
    "        show the status of the card operating system\n"
    "    EXAMPLES:\n"
    "        qytool show_os_status 0000:81:00.0\n";

const char *const qytool_help_flash =
    "    COMMAND:\n"
    "        flash\n"
    "    SYNOPSIS:\n"
    "        qytool flash <device> <select> <param1> <param2>\n"
    "    DESCRIPTION:\n"
    "        raw flash read and write\n"
    "    EXAMPLES:\n"
    "        qytool flash eth0 read 0x0 0x1000\n";

const char *const qytool_help_set_vf_status =
    "    COMMAND:\n"
    "        set_vf_status\n"
    "    SYNOPSIS:\n"
    "        qytool set_vf_status <device> --mode <mode> --status <status>\n"
    "    DESCRIPTION:\n"
    "        set the status of the virtual functions\n"
    "    EXAMPLES:\n"
    "        qytool set_vf_status eth0 --mode 0 --status 1\n";

const char *const qytool_help_sn_info =
    "    COMMAND:\n"
    "        sn_info\n"
    "    SYNOPSIS:\n"
    "        qytool sn_info <device> sn_info\n"
    "    DESCRIPTION:\n"
    "        get the serial number of the card\n"
    "    EXAMPLES:\n"
    "        qytool sn_info eth0 sn_info\n";

const char *const qytool_help_nvme =
    "    COMMAND:\n"
    "        nvme\n"
    "    SYNOPSIS:\n"
    "        qytool nvme <device> <qynvme_cmd> <param1> <param2>\n"
    "    DESCRIPTION:\n"
    "        nvme maintenance\n"
    "    EXAMPLES:\n"
    "        qytool nvme eth0 help\n";

const char *const qytool_help_temp_info =
    "    COMMAND:\n"
    "        temp_info\n"
    "    SYNOPSIS:\n"
    "        (1)qytool temp_info <device> chip_temp\n"
    "    DESCRIPTION:\n"
    "        get the chip temperature\n"
    "    EXAMPLES:\n"
    "        qytool temp_info eth0 chip_temp\n";

// The listed values are only text here; the handler decides which ones it accepts.
const char *const qytool_help_rdmacfg =
    "    COMMAND:\n"
    "        rdmacfg\n"
    "    SYNOPSIS:\n"
    "        qytool rdmacfg <device> get <config_item>\n"
    "        qytool rdmacfg <device> set <config_item>=<val>\n"
    "    DESCRIPTION:\n"
    "        get or set a rdma configuration item\n"
    "        config_item: mcode_type, val: dcqcn/rtt/pid/hpcc/telura\n"
    "    EXAMPLES:\n"
    "        qytool rdmacfg eth0 get mcode_type\n"
    "        qytool rdmacfg eth0 set mcode_type=dcqcn\n";

// Its row needs a device like most rows. The two numbers after it reach the handler as
// ctx->argv[0] and ctx->argv[1].
const char *const qytool_help_bar_test =
    "    COMMAND:\n"
    "        bar_test\n"
    "    SYNOPSIS:\n"
    "        (1)qytool bar_test <device> <times> <gap>\n"
    "    DESCRIPTION:\n"
    "        bar channel test\n"
    "    EXAMPLES:\n"
    "        qytool bar_test eth0 100 10\n";
