/*
 * Reads a capture configuration file into a cap_cfg record. read_text loads the whole regular file
 * into a zero-ended buffer, cJSON parses it, and key lookups fill the record's fields from
 * hexadecimal string values. The per-node channel and compare keys are read for node 0 and then
 * node 1, then the timing keys chosen by cfg->cap_position, then the closing select and start
 * keys. The first missing or non-string key stops the read there: fields filled before it keep
 * their new values and later ones stay as they were.
 */
#include "cap_config.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

struct CJsonDelete {
	void operator()(cJSON *root) const { cJSON_Delete(root); }
};
using JsonTree = std::unique_ptr<cJSON, CJsonDelete>;

struct FileClose {
	void operator()(FILE *f) const { std::fclose(f); }
};

// One JSON key and the record field it fills.
struct key_field {
	const char *key;
	uint32_t *field;
};

// Values are hexadecimal strings, with or without "0x"; the field keeps the
// low 32 bits. cJSON's lookup ignores the case of the key.
bool read_hex(const cJSON *root, const char *key, uint32_t *field)
{
	const cJSON *item = cJSON_GetObjectItem(root, key);
	// Only a string value counts. The conversion is not checked afterwards, so a string with no
	// hex digits, such as "zz", stores 0 and still counts as read.
	if (!cJSON_IsString(item) || item->valuestring == nullptr)
		return false;
	*field = static_cast<uint32_t>(std::strtoull(item->valuestring, nullptr, 16));
	return true;
}

bool read_all(const cJSON *root, const key_field *rows, size_t n)
{
	// Stops at the first failing key, so the rows after it keep their earlier values.
	for (size_t i = 0; i < n; ++i)
		if (!read_hex(root, rows[i].key, rows[i].field))
			return false;
	return true;
}

bool read_node_keys(const cJSON *root, cap_cfg *cfg, int node)
{
	// node chooses the fields: 0 gives the node0 fields and any other value the node1 fields. The
	// key text uses the number itself.
	uint32_t *const select = node == 0 ? &cfg->channel_select_node0 : &cfg->channel_select_node1;
	uint32_t *const open = node == 0 ? &cfg->channel_open_node0 : &cfg->channel_open_node1;
	// 48 bytes hold the longest key built here, "compare_bit_en" with a word index, "_node" and a
	// one-digit node, with room to spare.
	char key[48];
	std::snprintf(key, sizeof(key), "channel_select_node%d", node);
	if (!read_hex(root, key, select))
		return false;
	std::snprintf(key, sizeof(key), "channel_open_node%d", node);
	if (!read_hex(root, key, open))
		return false;
	const struct {
		const char *name;
		cap_compare_pair *pairs;
	} compare_sets[] = {
		{"compare_bit_en", cfg->compare_bit_en},
		{"compare_data", cfg->compare_data},
	};
	for (const auto &set : compare_sets) {
		for (int i = 0; i < CAP_COMPARE_WORDS; ++i) {
			cap_compare_pair &pair = set.pairs[i];
			// For example, set compare_data with i = 0 and node 1 gives the key
			// "compare_data0_node1", which fills compare_data[0].node1.
			std::snprintf(key, sizeof(key), "%s%d_node%d", set.name, i, node);
			if (!read_hex(root, key, node == 0 ? &pair.node0 : &pair.node1))
				return false;
		}
	}
	return true;
}

// The whole file as text ending in a zero byte, or nullptr.
std::unique_ptr<char, decltype(&std::free)> read_text(const char *path)
{
	std::unique_ptr<char, decltype(&std::free)> text(nullptr, &std::free);
	std::unique_ptr<FILE, FileClose> file(std::fopen(path, "r"));
	// Only a regular file has a length to read; a directory or a device
	// would report one that no allocation can hold.
	struct stat st {};
	if (!file || fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
		std::printf("can not open json:%s\n", path);
		return text;
	}
	if (std::fseek(file.get(), 0, SEEK_END) != 0)
		return text;
	// After the seek to the end, ftell gives the byte length; -1 means it failed.
	const long len = std::ftell(file.get());
	if (len < 0)
		return text;
	std::rewind(file.get());
	// One byte more than the length, for the terminating zero written after the read.
	text.reset(static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1)));
	if (!text)
		return text;
	// A short read leaves got below len, and the zero goes right after what was read. An empty
	// file reads 0 bytes, prints the fread message and yields an empty string, which cJSON_Parse
	// then rejects.
	const size_t got = std::fread(text.get(), 1, static_cast<size_t>(len), file.get());
	if (got == 0)
		std::fputs("Error: fread failed\n", stderr);
	text.get()[got] = '\0';
	return text;
}

} // namespace

bool parse_input_json(const char *path, cap_cfg *cfg)
{
	const auto text = read_text(path);
	if (!text)
		return false;
	JsonTree root(cJSON_Parse(text.get()));
	if (!root) {
		std::printf("%s parse fail\n", path);
		return false;
	}
	// Node 0 keys are read before node 1 keys. A missing key fails the parse with no message of
	// its own.
	if (!read_node_keys(root.get(), cfg, 0) || !read_node_keys(root.get(), cfg, 1))
		return false;

	// Only the tx and rx positions have timing keys. Any other position reads none and leaves the
	// timing and choose fields untouched.
	if (cfg->cap_position == CAP_POSITION_TX) {
		const key_field tx[] = {
			{"node0_choose", &cfg->node0_choose},
			{"node1_choose", &cfg->node1_choose},
			{"rdmatx_time_wrl2d_node0", &cfg->time_wrl2d_node0},
			{"rdmatx_time_wrl2d_node1", &cfg->time_wrl2d_node1},
		};
		if (!read_all(root.get(), tx, std::size(tx))) {
			std::puts("cap_cfg->cap_position is tx but json cfg err!");
			return false;
		}
	} else if (cfg->cap_position == CAP_POSITION_RX) {
		const key_field rx[] = {
			{"rdmarx_time_wrl2d_node0", &cfg->time_wrl2d_node0},
			{"rdmarx_time_wrl2d_node1", &cfg->time_wrl2d_node1},
		};
		if (!read_all(root.get(), rx, std::size(rx))) {
			std::puts("cap_cfg->cap_position is rx but json cfg err!");
			return false;
		}
	}

	const key_field tail[] = {
		{"node0_select", &cfg->node0_select},
		{"node1_select", &cfg->node1_select},
		{"cap_data_start_cap", &cfg->cap_data_start_cap},
	};
	// The closing keys are read for every position.
	return read_all(root.get(), tail, std::size(tail));
}
