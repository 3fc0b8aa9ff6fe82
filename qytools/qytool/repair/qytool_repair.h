// Bootrom repair: a card whose flash no longer boots stays in its boot ROM;
// the fix program and then a whole-flash image travel to it through the
// L2D window in the boot ROM's BAR 0, each step answered in a stat word.
#pragma once

#include <cstddef>
#include <cstdint>

#define REPAIR_FIXRAM_FILE "fixram.bin"
#define REPAIR_PIECE_LEN 0xA00000u            // 10 MiB
#define REPAIR_PIECE_BUF 0x100000u            // window offset of the piece buffer
#define REPAIR_HEAD_LEN 0x10000u
#define REPAIR_FLASH_START 0x20000u
#define REPAIR_IMAGE_MIN 0x4000000u           // a whole-flash image has at least 64 MiB
// The window must hold the piece buffer with a whole piece.
#define REPAIR_BAR_MIN (REPAIR_PIECE_BUF + REPAIR_PIECE_LEN)

// Window words.
#define L2D_FIXRAM_STAT 0u
#define L2D_OFFSET 4u
#define L2D_SIZE 8u
#define L2D_FIXRAM_DATA 12u
#define L2D_MARKER 12u
#define L2D_IMAGE_STAT 16u
#define L2D_PIECE_SRC 20u
#define L2D_PIECE_FLASH 24u
#define L2D_PIECE_LEN 28u

#define L2D_MARKER_BUSY 0xCCCCCCCCu
#define L2D_MARKER_DONE 0xDDDDDDDDu
#define L2D_FIXRAM_END 0xABABABABu

int fw_repair(const char *image_path);
int update_flash_bin(const char *image_path);
int get_file_size(const char *path, uint32_t *size);
void usr_memcpy(void *dst, const void *src, size_t count);

// Pieces of an image of `size` bytes: their count and the length of piece i.
uint32_t repair_piece_count(uint32_t size);
uint32_t repair_piece_len(uint32_t size, uint32_t i);
