// Help texts of the command table, one fixed multi-line text per command.
#pragma once

// Each is a const pointer to a fixed string defined in qytool_help.cpp. The table rows' help field
// holds them, and qytool_show_usage or qytool_opts_show_usage prints them.
extern const char *const qytool_help_general;
// The -h row's own text appears only for 'qytool -h -h'. A bare 'qytool -h' runs
// qytool_show_usage, which prints every row's text instead.
extern const char *const qytool_help_help;
extern const char *const qytool_help_version;
extern const char *const qytool_help_bl1;
extern const char *const qytool_help_fwupdate;
extern const char *const qytool_help_repair;
extern const char *const qytool_help_log;
extern const char *const qytool_help_diag;
extern const char *const qytool_help_stat;
extern const char *const qytool_help_regsdump;
extern const char *const qytool_help_regsmem;
extern const char *const qytool_help_hwread;
extern const char *const qytool_help_eeupdate;
extern const char *const qytool_help_mac_info;
extern const char *const qytool_help_fput;
extern const char *const qytool_help_einj;
extern const char *const qytool_help_shell;
extern const char *const qytool_help_link;
extern const char *const qytool_help_prt_rv_bb;
extern const char *const qytool_help_show_os_status;
extern const char *const qytool_help_flash;
extern const char *const qytool_help_set_vf_status;
extern const char *const qytool_help_sn_info;
extern const char *const qytool_help_nvme;
extern const char *const qytool_help_temp_info;
extern const char *const qytool_help_rdmacfg;
extern const char *const qytool_help_bar_test;
