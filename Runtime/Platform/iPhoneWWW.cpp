#include "Runtime/Platform/iPhoneWWW.h"

#include "Classes/Direv/WWWConnection.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

WWWTransferState& StateOf(void* udata) {
    return *static_cast<WWWTransferState*>(udata);
}

// A body the download handler refused ends the transfer with the handler's reason (under the state's lock,
// on the transport's thread; the abort stops the transport at its next step and keeps its own error out).
void FailIfTheBodyWasRefused(WWWTransferState& state) {
    const char* why = state.downloadHandler->Failure();
    if (why == nullptr || state.aborted.load()) {
        return;
    }
    state.errorText = why;
    state.aborted.store(true);
    if (state.connection != nullptr) {
        WWWConnectionAbort(state.connection);
    }
}

} // namespace

bool CaseInsensitiveLess::operator()(const EngineString& a, const EngineString& b) const {
    size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

void ParseResponseHeaders(WWWResponseHeaders& headers, const char* text) {
    if (text == nullptr) {
        return;
    }
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        while (p < end && (*p == '\r' || *p == '\n')) {
            ++p;
        }
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') {
            ++lineEnd;
        }
        const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(lineEnd - p)));
        if (colon != nullptr) {
            EngineString name(p, static_cast<size_t>(colon - p));
            const char* value = colon + 1;
            while (value < lineEnd && IsSpace(*value)) {
                ++value;
            }
            EngineString text(value, static_cast<size_t>(lineEnd - value));
            auto it = headers.find(name);
            if (it == headers.end()) {
                headers.emplace(std::move(name), std::move(text));
            } else {
                it->second = std::move(text);
            }
        }
        p = lineEnd;
    }
}

EngineString RenderResponseHeaders(const WWWResponseHeaders& headers) {
    EngineString text;
    for (const auto& [name, value] : headers) {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    return text;
}

bool IsRedirectStatus(int64_t status) {
    return status >= 300 && status <= 307 && status != 304 && status != 306;
}

bool StatusHelper::IsFinal() const {
    int64_t code = Status();
    return !(code == 100 || code == 101 || code == 300 || code == 301 || code == 302 || code == 303 || code == 305 ||
             code == 307);
}

bool StatusHelper::IsRedirect() const {
    return IsRedirectStatus(Status());
}

// ---- Upload handlers

UploadHandlerRaw::UploadHandlerRaw(const void* data, size_t size) {
    if (data != nullptr && size != 0) {
        m_Data = static_cast<uint8_t*>(EngineAllocate(size, kMemWebRequest, 16, __FILE__, __LINE__));
        std::memcpy(m_Data, data, size);
        m_Size = size;
    }
}

UploadHandlerRaw::~UploadHandlerRaw() {
    if (m_Data != nullptr) {
        EngineFree(m_Data, kMemWebRequest);
    }
}

int64_t UploadHandlerRaw::Read(void* destination, size_t elementSize, size_t count) {
    if (m_Data == nullptr || m_Size == 0) {
        return -1;
    }
    if (m_Position >= m_Size) {
        return 0;
    }
    size_t bytes = std::min(elementSize * count, m_Size - m_Position);
    std::memcpy(destination, m_Data + m_Position, bytes);
    m_Position += bytes;
    return static_cast<int64_t>(bytes);
}

float UploadHandlerRaw::Progress() const {
    return m_Size == 0 ? 1.0f : static_cast<float>(m_Position) / static_cast<float>(m_Size);
}

void iPhoneWWWUploadHandler::OnBytesSent(int64_t sent) {
    if (Size() != 0) {
        m_Owner.m_UploadProgress.store(static_cast<float>(sent) / static_cast<float>(Size()));
    }
}

// ---- Download handlers

namespace {
std::atomic<uint64_t> gDownloadLimit{uint64_t(1) << 30};
} // namespace

void SetWebDownloadLimit(uint64_t bytes) {
    gDownloadLimit.store(bytes);
}

uint64_t GetWebDownloadLimit() {
    return gDownloadLimit.load();
}

size_t DownloadHandlerBuffer::OnReceiveData(const void* bytes, size_t length) {
    Mutex::AutoLock lock(m_Lock);
    if (Failure() != nullptr) {
        return 0;
    }
    size_t size = m_Buffer.size();
    if (uint64_t(size) + length > GetWebDownloadLimit()) {
        Refuse(kDownloadTooLargeError);
        return 0;
    }
    if (m_Buffer.capacity() < size + length) {
        size_t doubled = std::min<uint64_t>(uint64_t(m_Buffer.capacity()) * 2, GetWebDownloadLimit());
        // Doubling may ask for more than there is; exactly what the bytes need may still fit.
        if (!m_Buffer.try_reserve(std::max(size + length, doubled)) && !m_Buffer.try_reserve(size + length)) {
            Refuse(kDownloadNoMemoryError);
            return 0;
        }
    }
    m_Buffer.resize_uninitialized(size + length); // within the capacity just made
    std::memcpy(m_Buffer.data() + size, bytes, length);
    m_TotalReceived.fetch_add(length);
    m_Capacity.store(m_Buffer.capacity());
    m_Size.store(m_Buffer.size());
    return length;
}

void DownloadHandlerBuffer::OnContentLength(uint64_t expected) {
    Mutex::AutoLock lock(m_Lock);
    if (Failure() != nullptr) {
        return;
    }
    if (expected > GetWebDownloadLimit()) {
        Refuse(kDownloadTooLargeError);
        return;
    }
    if (expected > m_Announced.load()) {
        m_Announced.store(expected);
    }
    // A length is what the server says, not what it sends: the rest grows as the bytes come. A reservation
    // that cannot be had is no failure yet.
    m_Buffer.try_reserve(static_cast<size_t>(std::min<uint64_t>(expected, kMaxReservedAhead)));
    m_Capacity.store(m_Buffer.capacity());
}

uint64_t DownloadHandlerBuffer::ExpectedLength() const {
    return std::max<uint64_t>(m_Announced.load(), m_Capacity.load());
}

float DownloadHandlerBuffer::Progress() const {
    if (IsDone()) {
        return 1.0f;
    }
    uint64_t expected = ExpectedLength();
    if (expected != 0) {
        return static_cast<float>(m_Size.load()) / static_cast<float>(expected);
    }
    return 0.5f;
}

void iPhoneWWWDownloadBuffer::OnContentLength(uint64_t expected) {
    if (expected == 0) {
        expected = m_Owner.GetBundleStreamSize();
    }
    m_ExpectedLength.store(expected);
    DownloadHandlerBuffer::OnContentLength(expected);
}

size_t iPhoneWWWDownloadBuffer::OnReceiveData(const void* bytes, size_t length) {
    m_Owner.m_ReceivingStarted.store(true);
    size_t consumed = DownloadHandlerBuffer::OnReceiveData(bytes, length);
    double received = static_cast<double>(Size());
    double expected = static_cast<double>(ExpectedLength());
    double elapsed = std::max(GetTimeSinceStartupSeconds() - m_Owner.m_StartTime, 0.1);
    double rate = received / elapsed;
    m_Owner.m_Eta.store(rate > 0 ? std::max(expected - received, 0.0) / rate : 0.0);
    m_Owner.FeedBundleStream(false);
    return consumed;
}

void iPhoneWWWDownloadBuffer::OnComplete() {
    m_Owner.FeedBundleStream(true);
    DownloadHandlerBuffer::OnComplete();
}

// ---- Reports

void WWWRequestOnResponse(void* udata, int64_t status, uint64_t expectedLength, const char* headerText) {
    WWWTransferState& state = StateOf(udata);
    Mutex::AutoLock lock(state.lock);
    if (state.statusSink != nullptr) {
        state.statusSink->status->SetStatus(status);
        if (headerText != nullptr) {
            Mutex::AutoLock headersLock(*state.statusSink->headersLock);
            ParseResponseHeaders(*state.statusSink->responseHeaders, headerText);
        }
    }
    if (static_cast<uint32_t>(expectedLength) != 0 && state.downloadHandler != nullptr) {
        state.downloadHandler->OnContentLength(expectedLength);
        FailIfTheBodyWasRefused(state);
    }
}

void WWWRequestOnData(void* udata, const void* bytes, size_t length, uint32_t expectedLength) {
    WWWTransferState& state = StateOf(udata);
    Mutex::AutoLock lock(state.lock);
    if (state.aborted.load()) {
        return;
    }
    int64_t status = state.statusSink != nullptr ? state.statusSink->status->Status() : -1;
    if (IsRedirectStatus(status)) {
        return;
    }
    if (state.downloadHandler != nullptr) {
        state.downloadHandler->OnContentLength(expectedLength);
        state.downloadHandler->OnReceiveData(bytes, length);
        FailIfTheBodyWasRefused(state);
    }
}

void WWWRequestOnError(void* udata, int32_t code, const char* message) {
    WWWTransferState& state = StateOf(udata);
    Mutex::AutoLock lock(state.lock);
    if (state.statusSink != nullptr) {
        state.statusSink->status->SetStatus(code);
    }
    if (message != nullptr) {
        state.errorText = message;
    }
}

void WWWRequestOnComplete(void* udata) {
    WWWTransferState& state = StateOf(udata);
    Mutex::AutoLock lock(state.lock);
    if (state.completionPending) {
        state.completionPending = false;
        if (state.downloadHandler != nullptr) {
            state.downloadHandler->OnComplete();
        }
    }
    state.downloadHandler = nullptr;
}

void WWWRequestOnBodySent(void* udata, int64_t totalWritten, int64_t) {
    WWWTransferState& state = StateOf(udata);
    Mutex::AutoLock lock(state.lock);
    if (state.uploadHandler != nullptr) {
        state.uploadHandler->OnBytesSent(totalWritten);
    }
}

// ---- The request

iPhoneWWW::iPhoneWWW(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     int32_t cacheFlag, const Hash128& versionHash, uint32_t crc)
    : WWW(cacheFlag, versionHash, crc) {
    m_StartTime = GetTimeSinceStartupSeconds();
    if (body != nullptr && bodyLength > 0) {
        m_UploadHandler = new iPhoneWWWUploadHandler(*this, body, static_cast<size_t>(bodyLength));
    }
    m_Url = url != nullptr ? url : "";
    m_DownloadBuffer = new iPhoneWWWDownloadBuffer(*this);
    m_StatusSink.status = &m_Status;
    m_StatusSink.responseHeaders = &m_ResponseHeaderMap;
    m_StatusSink.headersLock = &m_HeadersLock;
    StartTransfer(m_UploadHandler != nullptr ? "POST" : "GET", headers);
}

WWW* iPhoneWWW::Make(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     int32_t cacheFlag, const Hash128& versionHash, uint32_t crc) {
    return new iPhoneWWW(url, body, bodyLength, headers, cacheFlag, versionHash, crc);
}

void iPhoneWWW::StartTransfer(const char* method, const WWWHeaders& headers) {
    // Names that differ only in case: the first in the given order wins.
    WWWResponseHeaders folded;
    for (const auto& [name, value] : headers) {
        folded.emplace(name, value);
    }
    WWWHeaderDictionary* dictionary = CreateHeaderDictionary(folded.size());
    for (const auto& [name, value] : folded) {
        SetHeaderDictionaryValue(dictionary, name.c_str(), value.c_str());
    }
    {
        Mutex::AutoLock lock(m_Transfer.lock);
        m_Transfer.uploadHandler = m_UploadHandler;
        m_Transfer.downloadHandler = m_DownloadBuffer;
        m_Transfer.statusSink = &m_StatusSink;
        m_Transfer.completionPending = m_DownloadBuffer != nullptr;
    }
    m_Transfer.connection = WWWConnectionCreate(&m_Transfer, method, dictionary, m_Url.c_str());
    DestroyHeaderDictionary(dictionary);
    std::vector<uint8_t> bodyBytes;
    if (m_UploadHandler != nullptr) {
        bodyBytes.resize(m_UploadHandler->RemainingBytes());
        size_t read = 0;
        while (read < bodyBytes.size()) {
            int64_t count = m_UploadHandler->Read(bodyBytes.data() + read, 1, bodyBytes.size() - read);
            if (count <= 0) {
                break;
            }
            read += static_cast<size_t>(count);
        }
        bodyBytes.resize(read);
    }
    WWWConnectionStart(m_Transfer.connection, bodyBytes.empty() ? nullptr : bodyBytes.data(), bodyBytes.size());
}

double iPhoneWWW::GetETA() {
    return m_DownloadBuffer->IsDone() ? 0.0 : m_Eta.load();
}

void iPhoneWWW::Cancel() {
    if (m_Transfer.connection != nullptr) {
        WWWConnectionAbort(m_Transfer.connection);
        m_Transfer.aborted.store(true);
    }
    m_DownloadBuffer->OnAbort();
}

float iPhoneWWW::GetUploadProgress() {
    return m_ReceivingStarted.load() ? 1.0f : m_UploadProgress.load();
}

EngineString iPhoneWWW::GetError() {
    {
        Mutex::AutoLock lock(m_Transfer.lock);
        if (!m_Transfer.errorText.empty()) {
            return m_Transfer.errorText;
        }
    }
    // The bundle stream's failure, when the transfer itself went well.
    return WWW::GetError();
}

EngineString iPhoneWWW::GetResponseHeaders() {
    Mutex::AutoLock lock(m_HeadersLock);
    return RenderResponseHeaders(m_ResponseHeaderMap);
}

WWWResponseHeaders iPhoneWWW::GetResponseHeaderMap() {
    Mutex::AutoLock lock(m_HeadersLock);
    return m_ResponseHeaderMap;
}

void iPhoneWWW::WaitUntilDone() {
    if (m_Transfer.connection != nullptr) {
        WWWConnectionWait(m_Transfer.connection);
    }
    while (DownloadBundleStream* stream = GetBundleStream()) {
        if (stream->IsDone()) {
            break;
        }
        Thread::Sleep(0.001);
    }
}

bool iPhoneWWW::IsDownloadDone() {
    return m_Transfer.aborted.load() || (WWWConnectionIsFinished(m_Transfer.connection) && m_DownloadBuffer->IsDone());
}

iPhoneWWW::~iPhoneWWW() {
    void* connection = m_Transfer.connection;
    WWWConnectionAbort(connection);
    // Waits for the transport's queue operation to end, so no report reaches the freed state.
    WWWConnectionDestroy(connection);
    m_Transfer.connection = nullptr;
    {
        Mutex::AutoLock lock(m_Transfer.lock);
        m_Transfer.uploadHandler = nullptr;
        m_Transfer.downloadHandler = nullptr;
        m_Transfer.statusSink = nullptr;
    }
    if (m_UploadHandler != nullptr) {
        m_UploadHandler->Release();
    }
    m_DownloadBuffer->Release();
}
