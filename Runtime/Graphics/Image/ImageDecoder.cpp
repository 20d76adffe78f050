#include "Runtime/Graphics/Image/ImageDecoder.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

// Functions that set a jump point hold no object with a destructor: libpng and libjpeg leave them by
// longjmp, so everything they own is freed explicitly on the error path.

namespace {

// The library version the PNG structures are created for (libpng checks only its major and minor).
constexpr const char* kPngVersion = "1.6.10";
constexpr size_t kJpegBufferSize = 65536;

} // namespace

// --- The decoder base.

void ImageDecoder::SetSource(void* context, ReadFunction read) {
    m_Context = context;
    m_Read = read;
    ReadHeader();
}

size_t ImageDecoder::ReadMemory(void* context, void* destination, size_t count) {
    auto* source = static_cast<MemorySource*>(context);
    const size_t copied = static_cast<size_t>(std::min<uint64_t>(count, source->remaining));
    if (copied > 0) {
        std::memcpy(destination, source->data, copied);
        source->data += copied;
        source->remaining -= copied;
    }
    return copied;
}

void ImageDecoder::Open(ImageDecoder& decoder, const void* data, uint32_t length) {
    if (data == nullptr) {
        decoder.Fail();
        return;
    }
    decoder.m_Memory = {static_cast<const uint8_t*>(data), length};
    decoder.SetSource(&decoder.m_Memory, &ReadMemory);
}

// --- PNG.

namespace {

void PngRead(png_structp png, png_bytep destination, png_size_t count) {
    auto* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->Read(destination, count) < count) {
        png_error(png, "Read Error");
    }
}

} // namespace

PngDecoder::~PngDecoder() {
    DestroyStructures();
}

void PngDecoder::DestroyStructures() {
    std::free(m_Rows);
    m_Rows = nullptr;
    if (m_Png != nullptr) {
        auto* png = static_cast<png_structp>(m_Png);
        auto* info = static_cast<png_infop>(m_Info);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadHeader() {
    if (m_Error) {
        return;
    }
    png_structp png = png_create_read_struct(kPngVersion, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        Fail();
        return;
    }
    m_Png = png;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        DestroyStructures();
        Fail();
        return;
    }
    m_Info = info;
    if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        DestroyStructures();
        Fail();
        return;
    }
    png_set_read_fn(png, this, &PngRead);
    png_read_info(png, info);
    m_Width = static_cast<int32_t>(png_get_image_width(png, info));
    m_Height = static_cast<int32_t>(png_get_image_height(png, info));
}

void PngDecoder::Decode(void* pixels, int32_t rowBytes, bool flip, int32_t format) {
    if (m_Error || m_Png == nullptr) {
        return;
    }
    if (format != kTexFormatBGRA32 && format != kTexFormatARGB32 && format != kTexFormatRGBA32) {
        DestroyStructures();
        Fail();
        return;
    }
    auto* png = static_cast<png_structp>(m_Png);
    auto* info = static_cast<png_infop>(m_Info);
    if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        DestroyStructures();
        Fail();
        return;
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (format == kTexFormatBGRA32) {
        png_set_bgr(png);
        if (!hasAlpha) {
            png_set_filler(png, 255, PNG_FILLER_AFTER);
        }
    } else if (format == kTexFormatARGB32) {
        if (!hasAlpha) {
            png_set_filler(png, 255, PNG_FILLER_BEFORE);
        }
        png_set_swap_alpha(png);
    } else if (!hasAlpha) {
        png_set_filler(png, 255, PNG_FILLER_AFTER);
    }
    png_set_strip_16(png);
    png_set_packing(png);
    if (!m_StrictCRC) {
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) != 0) {
        png_set_gamma(png, 2.0, fileGamma);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Every transform above ends in 4 bytes a pixel; a destination row shorter than a decoded row
    // would be overrun.
    if (png_get_rowbytes(png, info) > static_cast<size_t>(rowBytes) || rowBytes <= 0) {
        png_error(png, "Destination rows too short");
    }
    const auto height = static_cast<size_t>(m_Height);
    m_Rows = static_cast<void**>(std::calloc(height, sizeof(void*)));
    if (m_Rows == nullptr) {
        png_error(png, "Out of memory");
    }
    for (size_t i = 0; i < height; ++i) {
        const size_t row = flip ? height - 1 - i : i;
        m_Rows[i] = static_cast<uint8_t*>(pixels) + row * static_cast<size_t>(rowBytes);
    }
    for (int pass = 0; pass < passes; ++pass) {
        png_read_rows(png, reinterpret_cast<png_bytepp>(m_Rows), nullptr, static_cast<png_uint_32>(height));
    }
    std::free(m_Rows);
    m_Rows = nullptr;
    png_read_end(png, nullptr);
    DestroyStructures();
}

// --- JPEG.

namespace {

struct JpegErrorManager {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr manager;
    ImageDecoder* decoder;
    JOCTET* buffer;
};

void JpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    size_t count = source->decoder->Read(source->buffer, kJpegBufferSize);
    if (count < kJpegBufferSize) {
        // The buffer has room for the end-of-image marker past its 65,536 bytes.
        source->buffer[count] = 0xFF;
        source->buffer[count + 1] = JPEG_EOI;
        count += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = info->src;
    auto remaining = static_cast<size_t>(count);
    while (remaining > source->bytes_in_buffer) {
        remaining -= source->bytes_in_buffer;
        JpegFillInputBuffer(info);
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

} // namespace

JpegDecoder::~JpegDecoder() {
    DestroyStructures();
}

void JpegDecoder::DestroyStructures() {
    if (m_Decompressor != nullptr) {
        jpeg_destroy_decompress(static_cast<j_decompress_ptr>(m_Decompressor));
        std::free(m_Decompressor);
    }
    std::free(m_ErrorManager);
    m_Decompressor = nullptr;
    m_ErrorManager = nullptr;
}

void JpegDecoder::ReadHeader() {
    if (m_Error) {
        return;
    }
    auto* info = static_cast<j_decompress_ptr>(std::calloc(1, sizeof(jpeg_decompress_struct)));
    auto* errors = static_cast<JpegErrorManager*>(std::calloc(1, sizeof(JpegErrorManager)));
    if (info == nullptr || errors == nullptr) {
        std::free(info);
        std::free(errors);
        Fail();
        return;
    }
    m_ErrorManager = errors;
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = &JpegErrorExit;
    if (setjmp(errors->jump)) {
        DestroyStructures();
        Fail();
        return;
    }
    jpeg_CreateDecompress(info, 62, sizeof(jpeg_decompress_struct));
    m_Decompressor = info;
    auto* source = static_cast<JpegSource*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kJpegBufferSize + 2));
    source->decoder = this;
    source->manager.init_source = &JpegInitSource;
    source->manager.fill_input_buffer = &JpegFillInputBuffer;
    source->manager.skip_input_data = &JpegSkipInputData;
    source->manager.resync_to_restart = &jpeg_resync_to_restart;
    source->manager.term_source = &JpegTermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    info->src = &source->manager;
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || info->image_height == 0) {
        DestroyStructures();
        Fail();
        return;
    }
    m_Width = static_cast<int32_t>(info->image_width);
    m_Height = static_cast<int32_t>(info->image_height);
}

void JpegDecoder::Decode(void* pixels, int32_t rowBytes, bool flip, int32_t format) {
    if (m_Error || m_Decompressor == nullptr) {
        return;
    }
    auto* info = static_cast<j_decompress_ptr>(m_Decompressor);
    J_COLOR_SPACE space;
    switch (format) {
        case kTexFormatRGB24:
            space = JCS_RGB;
            break;
        case kTexFormatRGBA32:
            space = JCS_EXT_RGBA;
            break;
        case kTexFormatARGB32:
            space = JCS_EXT_ARGB;
            break;
        case kTexFormatBGR24:
            space = JCS_EXT_BGR;
            break;
        case kTexFormatBGRA32:
            space = JCS_EXT_BGRA;
            break;
        default:
            DestroyStructures();
            Fail();
            return;
    }
    if (setjmp(static_cast<JpegErrorManager*>(m_ErrorManager)->jump)) {
        DestroyStructures();
        Fail();
        return;
    }
    info->out_color_space = space;
    jpeg_start_decompress(info);
    if (static_cast<size_t>(info->output_width) * static_cast<size_t>(info->output_components) >
            static_cast<size_t>(std::max(rowBytes, 0)) ||
        info->output_height != static_cast<JDIMENSION>(m_Height)) {
        (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
    }
    while (info->output_scanline < info->output_height) {
        const size_t row = flip ? info->output_height - 1 - info->output_scanline : info->output_scanline;
        JSAMPROW destination = static_cast<JSAMPLE*>(pixels) + row * static_cast<size_t>(rowBytes);
        jpeg_read_scanlines(info, &destination, 1);
    }
    jpeg_finish_decompress(info);
    DestroyStructures();
}

// --- Encoding.

namespace {

void PngWrite(png_structp png, png_bytep bytes, png_size_t count) {
    auto* output = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t needed = output->size() + count;
    if (needed > output->capacity()) {
        output->reserve(std::max(needed, output->capacity() + output->capacity() / 2));
    }
    const size_t start = output->size();
    output->resize_uninitialized(needed);
    std::memcpy(output->data() + start, bytes, count);
}

void PngFlush(png_structp) {}

// Writes an RGB24 or RGBA32 view; holds nothing with a destructor (libpng leaves it by longjmp).
bool WritePng(const ImageView& image, dynamic_array<uint8_t>& output) {
    png_structp png = png_create_write_struct(kPngVersion, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, &PngWrite, &PngFlush);
    png_set_compression_level(png, 1);
    const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Images keep their bottom row first; the file's top row is the image's last row.
    for (int32_t y = image.GetHeight() - 1; y >= 0; --y) {
        png_write_row(png, image.GetRowPtr(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output) {
    if (image.GetImageData() == nullptr) {
        return false;
    }
    const int32_t workFormat = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    ImageBuffer converted;
    const ImageView* source = &image;
    if (image.GetFormat() != workFormat) {
        converted.Reformat(image.GetWidth(), image.GetHeight(), workFormat, true);
        BlitImage(converted, image, false, BlitNoScale);
        source = &converted;
    }
    output.reserve(output.size() + 4096);
    const bool written = WritePng(*source, output);
    return written && !output.empty();
}

bool SaveImageAsPNGFile(const ImageView& image, const char* path) {
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImageToPNG(image, bytes)) {
        return false;
    }
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}
