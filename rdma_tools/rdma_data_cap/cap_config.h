// The capture configuration of rdma_data_cap: a JSON file read into the
// cap_cfg record that jvqy_cap_start receives.
#ifndef RDMA_TOOLS_CAP_CONFIG_H
#define RDMA_TOOLS_CAP_CONFIG_H

#include <jrdma/jrdma.h>

// Fills every JSON-given field of cfg; cfg->cap_position must already be set,
// as it decides which timing keys are read. Returns false when a key is
// missing or not a string, or the file cannot be read or parsed; the record
// must not be used then.
bool parse_input_json(const char *path, cap_cfg *cfg);

#endif
