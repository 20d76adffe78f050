#include "Tests/Support/LoopbackWWW.h"

#include "Runtime/Files/CachedBundleDownload.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/StringUtility.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/URI.h>

#include <istream>
#include <ostream>
#include <string>

namespace TestSupport {

LoopbackWWW::LoopbackWWW(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                         int32_t cacheFlag, const Hash128& versionHash, uint32_t crc, const char* reportedUrl)
    : WWW(cacheFlag, versionHash, crc), m_FetchUrl(url), m_ReportedUrl(reportedUrl != nullptr ? reportedUrl : url),
      m_Headers(headers), m_StartTime(GetTimeSinceStartupSeconds()) {
    if (body != nullptr && bodyLength > 0) {
        const auto* bytes = static_cast<const uint8_t*>(body);
        m_Body.assign(bytes, bytes + bodyLength);
    }
    m_Thread.SetName("LoopbackWWW");
    m_Thread.Run(&FetchMain, this);
}

WWW* LoopbackWWW::Make(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                       int32_t cacheFlag, const Hash128& versionHash, uint32_t crc) {
    return new LoopbackWWW(url, body, bodyLength, headers, cacheFlag, versionHash, crc);
}

LoopbackWWW::~LoopbackWWW() {
    // The thread feeds the base's bundle stream: it must be gone before the base goes.
    Cancel();
    m_Thread.WaitForExit(false);
}

void* LoopbackWWW::FetchMain(void* self) {
    static_cast<LoopbackWWW*>(self)->Fetch();
    return nullptr;
}

void LoopbackWWW::SetTransferError(const EngineString& text) {
    Mutex::AutoLock lock(m_Lock);
    m_TransferError = text;
}

void LoopbackWWW::Append(const char* bytes, size_t count) {
    m_ReceivingStarted = true;
    size_t received;
    {
        Mutex::AutoLock lock(m_DataLock);
        m_Received.insert(m_Received.end(), bytes, bytes + count);
        received = m_Received.size();
    }
    uint64_t expected = m_Expected.load();
    if (expected == 0) {
        expected = GetBundleStreamSize();
    }
    m_ETA = EstimateDownloadTimeLeft(received, expected, m_StartTime).seconds;
    FeedBundleStream(false);
}

void LoopbackWWW::Fetch() {
    try {
        Poco::URI uri(m_FetchUrl.c_str());
        {
            std::lock_guard<std::mutex> lock(m_SessionMutex);
            if (m_Aborted) {
                throw Poco::Exception("aborted");
            }
            m_Session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
            m_Session->setTimeout(Poco::Timespan(10, 0));
        }
        Poco::Net::HTTPRequest request(m_Body.empty() ? Poco::Net::HTTPRequest::HTTP_GET
                                                      : Poco::Net::HTTPRequest::HTTP_POST,
                                       uri.getPathAndQuery(), Poco::Net::HTTPMessage::HTTP_1_1);
        for (const auto& [name, value] : m_Headers) {
            request.set(name.c_str(), value.c_str());
        }
        if (!m_Body.empty()) {
            request.setContentLength64(static_cast<Poco::Int64>(m_Body.size()));
        }
        std::ostream& out = m_Session->sendRequest(request);
        out.write(reinterpret_cast<const char*>(m_Body.data()), static_cast<std::streamsize>(m_Body.size()));
        Poco::Net::HTTPResponse response;
        std::istream& in = m_Session->receiveResponse(response);
        m_Status = static_cast<int>(response.getStatus());
        std::string headers;
        for (const auto& [name, value] : response) {
            headers += name + ": " + value + "\r\n";
        }
        {
            Mutex::AutoLock lock(m_Lock);
            m_ResponseHeaders = EngineString(headers.c_str());
        }
        if (response.hasContentLength()) {
            m_Expected = static_cast<uint64_t>(response.getContentLength64());
        }
        // One piece per arrival: the first byte waits for the network, the rest is what came with it.
        char buffer[16384];
        while (!m_Aborted) {
            int first = in.get();
            if (first == std::char_traits<char>::eof()) {
                break;
            }
            buffer[0] = static_cast<char>(first);
            std::streamsize count = 1 + in.readsome(buffer + 1, sizeof(buffer) - 1);
            if (!m_Aborted) {
                Append(buffer, static_cast<size_t>(count));
            }
        }
        size_t received = GetReceivedSize();
        if (m_Status >= 400) {
            SetTransferError(EngineString(FormatString("%d %s", m_Status.load(), response.getReason().c_str())));
        } else if (!m_Aborted && response.hasContentLength() && received != m_Expected) {
            SetTransferError(EngineString(FormatString("The connection closed after %zu of %llu bytes", received,
                                                       static_cast<unsigned long long>(m_Expected.load()))));
        }
    } catch (const Poco::Exception& error) {
        if (!m_Aborted) {
            SetTransferError(EngineString(error.displayText().c_str()));
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_SessionMutex);
        m_Session.reset();
    }
    // A transfer that ends in any way still hands its bundle stream the last piece.
    FeedBundleStream(true);
    m_Complete = !m_Aborted;
    {
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        m_TransferEnded = true;
    }
    m_DoneChanged.notify_all();
}

void LoopbackWWW::Cancel() {
    m_Aborted = true;
    std::lock_guard<std::mutex> lock(m_SessionMutex);
    if (m_Session != nullptr) {
        try {
            m_Session->socket().shutdown();
        } catch (const Poco::Exception&) {
            // Not connected yet or already closed: the thread sees the flag.
        }
    }
}

size_t LoopbackWWW::GetReceivedSize() {
    Mutex::AutoLock lock(m_DataLock);
    return m_Received.size();
}

const uint8_t* LoopbackWWW::GetData() {
    return GetPartialData();
}

const uint8_t* LoopbackWWW::GetPartialData() {
    Mutex::AutoLock lock(m_DataLock);
    return m_Received.data();
}

size_t LoopbackWWW::GetDataSize() {
    return GetReceivedSize();
}

size_t LoopbackWWW::GetPartialDataSize() {
    return GetReceivedSize();
}

double LoopbackWWW::GetETA() {
    return m_Complete.load() ? 0.0 : m_ETA.load();
}

float LoopbackWWW::GetProgress() {
    if (m_Complete.load()) {
        return 1.0f;
    }
    uint64_t expected = m_Expected.load();
    return expected != 0 ? static_cast<float>(GetReceivedSize()) / static_cast<float>(expected) : 0.5f;
}

EngineString LoopbackWWW::GetError() {
    {
        Mutex::AutoLock lock(m_Lock);
        if (!m_TransferError.empty()) {
            return m_TransferError;
        }
    }
    return GetBaseError();
}

void LoopbackWWW::WaitUntilDone() {
    {
        std::unique_lock<std::mutex> lock(m_DoneMutex);
        m_DoneChanged.wait(lock, [&] { return m_TransferEnded; });
    }
    if (DownloadBundleStream* stream = GetBundleStream()) {
        stream->WaitUntilFinal();
    }
}

} // namespace TestSupport
