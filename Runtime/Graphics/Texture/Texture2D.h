#pragma once

#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/StreamingInfo.h"

#include <cstdint>

// Creation flags of Texture2D::InitTexture.
enum : uint32_t {
    kTextureInitMipMaps = 0x01,        // mip maps wanted (the full chain for mip count -1)
    kTextureInitUploadFlag4 = 0x08,    // passed on to the device as upload flag 4
    kTextureInitNoFill = 0x10,         // the pixel block is not filled with 0xCD
    kTextureInitKeepDeviceCopy = 0x20, // only the image data is dropped before re-creation
    kTextureInitNoImageData = 0x40,    // no image data at all (a native device texture is given)
};

// Device upload flags.
enum : uint32_t {
    kUploadFlagAlways = 1,
    kUploadFlagFirstOrFull = 2,
    kUploadFlagCreation = 4,
    kUploadFlagReadable = 16,
};

// A 2D texture asset (and, through the image count, the base of cube maps): pixels in one format with a
// full or partial mip chain, stored inside the object ("image data") or in a region of a resource file
// ("m_StreamData") that the asynchronous upload manager feeds to the device.
class Texture2D : public Texture {
public:
    static constexpr int32_t kClassID = kTexture2DClassID;
    static constexpr const char* kClassName = "Texture2D";
    static constexpr int32_t kMaxSize = 16384;

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    // Queues the asynchronous upload of streamed pixels (loading thread).
    void AfterLoadOnLoadingThread() override;
    size_t GetOwnedMemorySize() const override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // --- Texture's operations.
    int32_t GetDimension() const override { return m_TextureDimension; }
    uint32_t GetUnscaledTextureID() const override { return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    bool IsNonPowerOfTwoAllowed() const override;
    int32_t GetGLWidth() const override { return m_GLWidth; }
    int32_t GetGLHeight() const override { return m_GLHeight; }
    void ApplySettings() override;
    void UnloadFromDevice(bool force) override;
    void UploadToDevice() override;
    bool ExtractImage(ImageView& destination, int32_t blitMode, bool chooseBestLevel,
                      int32_t imageIndex) const override;

    // --- Texture2D's own virtual operations.
    // Uploads the image data (Cubemap uploads its six faces).
    virtual void UploadTexture(bool forceFull);
    // The size and conversion part of an asynchronous upload request.
    virtual void FillUploadInstruction(AsyncUploadRequest& request);
    virtual const AsyncUploadFence& GetStreamFence() const { return m_UploadFence; }
    virtual int32_t GetTextureFormat() const { return m_TextureFormat; }
    // False when a size is out of range or the format invalid (reported), or the size overflows (silent).
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = kTextureInitMipMaps,
                             int32_t imageCount = 1, int32_t mipCount = -1, intptr_t nativeTexture = 0);
    // RebuildMipMap, then UploadTexture without force.
    virtual void UpdateImageData();
    virtual void UpdateImageDataKeepMipMaps();
    virtual void RebuildMipMap();

    // --- Sizing and creation.
    // The device size of one side of data in a format.
    static int32_t ComputeGLSize(int32_t size, bool hasMipMap, int32_t format);
    // Drops the old data (and, without flag 0x20, the device copies) and makes a new block.
    void Create(int32_t width, int32_t height, int32_t format, int32_t imageSize, uint32_t flags, int32_t imageCount,
                int32_t mipCount);
    // With makeNoLongerReadable the CPU copy is dropped after the upload and never reloaded.
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);

    // --- Image data.
    // Replaces image data shared with another holder by a private copy.
    void UnshareImageData();
    bool GetImageView(ImageView& view, int32_t imageIndex = 0, int32_t mipLevel = 0);
    SharedTextureData* GetImageData() const { return m_TexData; }
    // The image count of the image data; 0 without it.
    int32_t GetImageCount() const;
    // Prepares the device-sized image S and the unscaled image U (each a reference the caller releases).
    void PrepareUploadImages(SharedTextureData*& scaled, SharedTextureData*& unscaled);
    // Fills one level of one image of dest from the image data: scaled (bilinear into the whole level)
    // or unscaled (copied top-left and padded with its edges, or block rows for compressed data).
    static void FillLevelFromData(const SharedTextureData& source, SharedTextureData& dest, int32_t imageIndex,
                                  int32_t mipLevel, bool scaled);
    // The source level whose size comes closest to a destination level of that size.
    static int32_t ChooseSourceLevel(const SharedTextureData& source, int32_t destWidth, int32_t destHeight);
    // One level of one image into a view: blit mode 0 copies top-left and repeats the last column and row
    // into the rest, other modes scale; compressed levels are decoded first. False when nothing was written.
    static bool BlitLevelInto(const SharedTextureData& source, int32_t imageIndex, int32_t level,
                              const ImageView& destination, int32_t blitMode);
    // Uploads one 2D image through UploadTexture2D, dropping top mip levels by the master texture limit
    // (never making a level below 8 pixels the top) and those above the device's maximum size.
    static void UploadImageToDevice(uint32_t textureID, const uint8_t* pixels, size_t pixelBytes, int32_t width,
                                    int32_t height, int32_t mipCount, int32_t format, uint32_t uploadFlags,
                                    int32_t usageMode, int32_t colorSpace, int32_t masterTextureLimit);
    // Loading thread; only with a stream path. Answers whether a request was queued.
    bool QueueAsyncUpload();

    // --- Pixel access (the CPU pixels; changes reach the device at Apply).
    bool CheckReadable() const;
    void SetPixel(int32_t imageIndex, int32_t x, int32_t y, const ColorRGBAf& color);
    ColorRGBAf GetPixelBilinear(int32_t imageIndex, float u, float v);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel, ColorRGBA32* colors,
                   int32_t imageIndex = 0);
    bool GetPixels32(int32_t mipLevel, ColorRGBA32* colors, int32_t colorCount);
    void SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t colorCount);
    // Reads the bound render target into the pixels of one image.
    void ReadPixels(int32_t imageIndex, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t destX,
                    int32_t destY, bool flip, bool rebuildMipMaps);

    bool IsReadable() const { return m_IsReadable; }
    // The CPU copy is dropped after the next upload and never reloaded.
    void MarkNoLongerReadable() {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    uint32_t GetInitFlags() const { return m_InitFlags; }
    bool IsDataPowerOfTwo() const { return m_PowerOfTwo; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    void SetStreamData(const StreamingInfo& info) { m_StreamData = info; }

protected:
    // Releases the image data reference.
    void DropImageData();
    // Deletes the device copies (both IDs) as UnloadFromDevice does.
    void DeleteDeviceCopies();
    // Texel size, power-of-two flag and the restricted-support wrap rule after a change of size or data.
    void UpdateSizeDependentState();
    // Zero sizes and no data after a damaged read.
    void ClearAfterRefusedRead();

    template <class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1; // used only while there is no image data; -1 counts as ARGB32
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    uint32_t m_InitFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    uint32_t m_UnscaledTexID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadFence m_UploadFence;
};
