// The lane microcontroller's firmware image: the file named by the build
// setting QY_SDS_FW_IMAGE, or the generated placeholder.
#include "sds_pexa.h"
#include "sds_settings.h"

namespace {

// Wrapping the array in a struct lets the constexpr builders return it by value, so kImage is
// built at compile time.
struct image {
    uint32_t w[SDS_FW_CODE_WORDS];
};

#ifdef SDS_FW_IMAGE_FILE
constexpr uint8_t kBytes[] = {
#include "sds_fw_image.inc"
};
static_assert(sizeof kBytes == 4 * SDS_FW_CODE_WORDS, "the firmware image has 16827 words");

constexpr image make_image()
{
    image img{};
    // Bytes are taken four at a time, least significant first: 0x78 0x56 0x34 0x12 make
    // 0x12345678.
    for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; ++i)
        img.w[i] = uint32_t(kBytes[4 * i]) | uint32_t(kBytes[4 * i + 1]) << 8 | uint32_t(kBytes[4 * i + 2]) << 16 |
                   uint32_t(kBytes[4 * i + 3]) << 24;
    return img;
}
constexpr bool kPlaceholder = false;
#else
constexpr image make_image()
{
    image img{};
    // Word 0 holds the placeholder's fixed marker; the rest come from a 13/17/5 xorshift of the
    // seed.
    uint32_t x = SDS_FW_PLACEHOLDER_SEED;
    img.w[0] = SDS_FW_PLACEHOLDER_MAGIC;
    for (uint32_t i = 1; i < SDS_FW_CODE_WORDS; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        img.w[i] = x;
    }
    return img;
}
constexpr bool kPlaceholder = true;
#endif

constexpr image kImage = make_image();

} // namespace

// Read by sds_fw_image_refused to keep the generated image off real lanes.
const bool g_sdsFwCodeIsPlaceholder = kPlaceholder;
const uint32_t (&fw_code)[SDS_FW_CODE_WORDS] = kImage.w;
