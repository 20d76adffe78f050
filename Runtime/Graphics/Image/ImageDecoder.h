#pragma once

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Decodes a PNG or JPEG stream into pixels of a chosen format. Any failure sets the error flag and zeroes
// the sizes; every operation after that does nothing. The libraries report errors by jumping back to the
// decoder's own frame, so their state lives in plain records the decoder frees on that path.
class ImageDecoder {
public:
    // Copies up to `count` bytes into `destination`; answers how many were copied.
    using ReadFunction = size_t (*)(void* context, void* destination, size_t count);

    ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;
    virtual ~ImageDecoder() = default;

    // Stores the reader and reads the header.
    virtual void SetSource(void* context, ReadFunction read);
    virtual void ReadHeader() = 0;
    // Writes the whole image in `format`; with flip the image's top row goes to the last destination row.
    virtual void Decode(void* pixels, int32_t rowBytes, bool flip, int32_t format) = 0;

    // Decodes from memory: with data, sets the memory source and reads the header; without, fails.
    static void Open(ImageDecoder& decoder, const void* data, uint32_t length);

    bool HasError() const { return m_Error; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // Reads through the source (the libraries' callbacks); 0 without one.
    size_t Read(void* destination, size_t count) {
        return m_Read != nullptr ? m_Read(m_Context, destination, count) : 0;
    }

protected:
    void Fail() {
        m_Error = true;
        m_Width = 0;
        m_Height = 0;
    }

    bool m_Error = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_Context = nullptr;
    ReadFunction m_Read = nullptr;

private:
    // The memory source: what is left of the bytes given to Open.
    struct MemorySource {
        const uint8_t* data;
        uint64_t remaining;
    };
    static size_t ReadMemory(void* context, void* destination, size_t count);
    MemorySource m_Memory = {nullptr, 0};
};

class PngDecoder : public ImageDecoder {
public:
    PngDecoder() = default;
    ~PngDecoder() override;
    void ReadHeader() override;
    // BGRA32, ARGB32 or RGBA32; an image without alpha gets an opaque alpha.
    void Decode(void* pixels, int32_t rowBytes, bool flip, int32_t format) override;
    // With strict CRC, damaged chunk checksums are errors; without (the default) they are ignored.
    void SetStrictCRC(bool strict) { m_StrictCRC = strict; }

private:
    void DestroyStructures();

    void* m_Png = nullptr;  // png_structp
    void* m_Info = nullptr; // png_infop
    void** m_Rows = nullptr;
    bool m_StrictCRC = false;
};

class JpegDecoder : public ImageDecoder {
public:
    JpegDecoder() = default;
    ~JpegDecoder() override;
    void ReadHeader() override;
    // RGB24, RGBA32, ARGB32, BGR24 or BGRA32 (alpha opaque).
    void Decode(void* pixels, int32_t rowBytes, bool flip, int32_t format) override;

private:
    void DestroyStructures();

    void* m_Decompressor = nullptr; // jpeg_decompress_struct
    void* m_ErrorManager = nullptr; // the library's error manager followed by the jump buffer
};

// Encodes the image as an 8-bit RGB PNG (RGBA when its format has alpha; other formats are converted
// first) appended to `output`. False on any libpng error or when nothing was written.
bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output);
// Encodes and replaces the file whole; false when either fails.
bool SaveImageAsPNGFile(const ImageView& image, const char* path);
