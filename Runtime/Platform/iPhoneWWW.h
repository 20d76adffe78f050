#pragma once

#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>

// Response header names compare ignoring ASCII case; the first spelling stays.
struct CaseInsensitiveLess {
    bool operator()(const EngineString& a, const EngineString& b) const;
};
using WWWResponseHeaders = std::map<EngineString, EngineString, CaseInsensitiveLess>;

// Adds the lines of a response-header text to the map.
void ParseResponseHeaders(WWWResponseHeaders& headers, const char* text);
// "name: value\r\n" for every entry in map order.
EngineString RenderResponseHeaders(const WWWResponseHeaders& headers);

class StatusHelper {
public:
    virtual ~StatusHelper() = default;
    virtual int64_t Status() const { return m_Status.load(); }
    virtual void SetStatus(int64_t code) { m_Status.store(code); }
    virtual bool IsError() const { return Status() >= 400; }
    virtual bool IsFinal() const;
    virtual bool IsRedirect() const;

private:
    // Written by the transport's thread, read by the main thread.
    std::atomic<int64_t> m_Status{0};
};

// True for 300 to 307 except 304 and 306.
bool IsRedirectStatus(int64_t status);

class UploadHandler {
public:
    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;
    virtual ~UploadHandler() = default;
    virtual void OnStart() {}
    virtual void OnEnd() {}
    virtual void Reset() = 0;
    // Bytes copied, 0 at the end, -1 without data.
    virtual int64_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual size_t RemainingBytes() const = 0;
    virtual const uint8_t* Data() const = 0;
    virtual size_t Position() const = 0;
    virtual float Progress() const = 0;
    virtual void OnBytesSent(int64_t) {}

    void AddRef() { m_RefCount.fetch_add(1); }
    // The holder that drops the count to 0 destroys the handler.
    void Release() {
        if (m_RefCount.fetch_sub(1) == 1) {
            delete this;
        }
    }

private:
    std::atomic<int32_t> m_RefCount{1};
};

class UploadHandlerRaw : public UploadHandler {
public:
    UploadHandlerRaw(const void* data, size_t size);
    ~UploadHandlerRaw() override;
    void Reset() override { m_Position = 0; }
    int64_t Read(void* destination, size_t elementSize, size_t count) override;
    size_t RemainingBytes() const override { return m_Position < m_Size ? m_Size - m_Position : 0; }
    const uint8_t* Data() const override { return m_Data; }
    size_t Position() const override { return m_Position; }
    float Progress() const override;
    size_t Size() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Position = 0;
};

class iPhoneWWW;

class iPhoneWWWUploadHandler final : public UploadHandlerRaw {
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* data, size_t size)
        : UploadHandlerRaw(data, size), m_Owner(owner) {}
    void OnBytesSent(int64_t sent) override;

private:
    iPhoneWWW& m_Owner;
};

class DownloadHandler {
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;
    virtual ~DownloadHandler() = default;
    virtual void OnStart() {}
    virtual void OnEnd() {}
    virtual size_t OnReceiveData(const void* bytes, size_t length) = 0;
    virtual void OnContentLength(uint64_t expected) = 0;
    virtual void OnComplete() { m_Done.store(true); }
    virtual const uint8_t* Data() const = 0;
    virtual uint64_t ExpectedLength() const = 0;
    virtual size_t Size() const = 0;
    virtual float Progress() const = 0;
    virtual int32_t Query0() const { return 0; }
    virtual void OnAbort() {}
    virtual int32_t Query1() const { return 0; }

    bool IsDone() const { return m_Done.load(); }
    uint64_t TotalReceived() const { return m_TotalReceived.load(); }
    // Why the handler refused the body (too large, no memory), or null; the transfer then fails with it.
    const char* Failure() const { return m_Failure.load(); }
    void AddRef() { m_RefCount.fetch_add(1); }
    void Release() {
        if (m_RefCount.fetch_sub(1) == 1) {
            delete this;
        }
    }

protected:
    std::atomic<bool> m_Done{false};
    std::atomic<uint64_t> m_TotalReceived{0};
    std::atomic<const char*> m_Failure{nullptr}; // a static text

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The largest response body a download keeps (bytes; 1 GiB by default). A larger announced length or body
// fails the download with kDownloadTooLargeError. Any thread.
void SetWebDownloadLimit(uint64_t bytes);
uint64_t GetWebDownloadLimit();
inline constexpr const char kDownloadTooLargeError[] = "The response is larger than the download limit.";
inline constexpr const char kDownloadNoMemoryError[] = "There is not enough memory for the response.";

class DownloadHandlerBuffer : public DownloadHandler {
public:
    DownloadHandlerBuffer() : m_Buffer(kMemWebRequest) {}
    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnContentLength(uint64_t expected) override;
    const uint8_t* Data() const override { return m_Buffer.data(); }
    uint64_t ExpectedLength() const override;
    size_t Size() const override { return m_Size.load(); }
    float Progress() const override;

protected:
    // An announced length is a hint: at most this much is reserved before the bytes arrive.
    static constexpr size_t kMaxReservedAhead = 16 * 1024 * 1024;

    // Marks the body refused; later bytes are dropped.
    void Refuse(const char* why) { m_Failure.store(why); }

    // Guards the array: the transport grows it while the main thread reads the progress.
    mutable Mutex m_Lock;
    dynamic_array<uint8_t> m_Buffer;
    std::atomic<size_t> m_Size{0};
    std::atomic<size_t> m_Capacity{0};
    std::atomic<uint64_t> m_Announced{0}; // the largest announced length, 0 until one came
};

class iPhoneWWWDownloadBuffer final : public DownloadHandlerBuffer {
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}
    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnContentLength(uint64_t expected) override;
    void OnComplete() override;
    uint64_t ExpectedLength() const override { return m_ExpectedLength.load(); }

private:
    iPhoneWWW& m_Owner;
    std::atomic<uint64_t> m_ExpectedLength{0};
};

// The record the transport's reports address.
struct WWWTransferState {
    // Guards the handlers, the error text and the sink against the main thread's abort and destruction.
    Mutex lock;
    UploadHandler* uploadHandler = nullptr;
    DownloadHandler* downloadHandler = nullptr;
    struct StatusSink* statusSink = nullptr;
    EngineString errorText;
    void* connection = nullptr;
    std::atomic<bool> aborted{false};
    bool completionPending = false;
};

struct StatusSink {
    StatusHelper* status = nullptr;
    WWWResponseHeaders* responseHeaders = nullptr;
    Mutex* headersLock = nullptr;
};

// The transport's reports (installed at start-up).
void WWWRequestOnResponse(void* udata, int64_t status, uint64_t expectedLength, const char* headerText);
void WWWRequestOnData(void* udata, const void* bytes, size_t length, uint32_t expectedLength);
void WWWRequestOnError(void* udata, int32_t code, const char* message);
void WWWRequestOnComplete(void* udata);
void WWWRequestOnBodySent(void* udata, int64_t totalWritten, int64_t totalExpected);

// The platform's web download over the URL-connection transport.
class iPhoneWWW final : public WWW {
public:
    iPhoneWWW(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers, int32_t cacheFlag,
              const Hash128& versionHash, uint32_t crc);
    // The WWW::Factory the platform installs.
    static WWW* Make(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     int32_t cacheFlag, const Hash128& versionHash, uint32_t crc);

    const uint8_t* GetData() override { return m_DownloadBuffer->Data(); }
    const uint8_t* GetPartialData() override { return m_DownloadBuffer->Data(); }
    size_t GetDataSize() override { return m_DownloadBuffer->Size(); }
    size_t GetPartialDataSize() override { return m_DownloadBuffer->Size(); }
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override { return m_DownloadBuffer->Progress(); }
    float GetUploadProgress() override;
    EngineString GetError() override;
    EngineString GetUrl() override { return m_Url; }
    EngineString GetResponseHeaders() override;
    bool HasData() override { return m_DownloadBuffer->IsDone(); }
    void WaitUntilDone() override;
    int32_t GetType() override { return 1; }
    bool IsDownloadDone() override;
    ~iPhoneWWW() override;
    uint64_t ExpectedSize() const { return m_DownloadBuffer->ExpectedLength(); }

    int64_t GetStatus() const { return m_Status.Status(); }
    bool HasUploadHandler() const { return m_UploadHandler != nullptr; }
    WWWResponseHeaders GetResponseHeaderMap();

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;
    void StartTransfer(const char* method, const WWWHeaders& headers);

    iPhoneWWWUploadHandler* m_UploadHandler = nullptr;
    iPhoneWWWDownloadBuffer* m_DownloadBuffer = nullptr;
    StatusSink m_StatusSink;
    EngineString m_Url;
    StatusHelper m_Status;
    Mutex m_HeadersLock;
    WWWResponseHeaders m_ResponseHeaderMap;
    WWWTransferState m_Transfer;
    double m_StartTime = 0;
    std::atomic<double> m_Eta{0};
    std::atomic<float> m_UploadProgress{0};
    std::atomic<bool> m_ReceivingStarted{false};
};
