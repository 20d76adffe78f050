#include "Classes/Direv/WWWConnection.h"

#include "Platform/Shell/RegularFile.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Threads/Thread.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SocketImpl.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <istream>
#include <ostream>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr int kMaxRedirects = 16;

std::mutex gReportsLock;
WWWConnectionReports gReports{};

std::mutex gCALock;
std::string gPinnedCAFile;

std::atomic<double> gReadSeconds{60.0};
std::atomic<double> gTransferSeconds{1800.0};

thread_local const char* tCurrentQueueName = nullptr;

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// A process-wide queue: at most `max` operations at once on threads of its own, the rest waiting in
// order. Threads are made as operations arrive and then stay for the life of the process.
class OperationQueue {
public:
    OperationQueue(const char* name, int max) : m_Name(name), m_Max(std::max(max, 1)) {}

    void Add(std::function<void()> operation) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
        // Idle workers that have not woken yet count only once each.
        if (static_cast<int>(m_Operations.size()) > m_Idle && static_cast<int>(m_Threads.size()) < m_Max) {
            auto thread = std::make_unique<Thread>();
            thread->SetName(m_Name);
            thread->Run(&WorkerMain, this);
            m_Threads.push_back(std::move(thread));
        }
        m_Changed.notify_one();
    }

private:
    static void* WorkerMain(void* self) {
        static_cast<OperationQueue*>(self)->Work();
        return nullptr;
    }

    void Work() {
        tCurrentQueueName = m_Name;
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            ++m_Idle;
            m_Changed.wait(lock, [&] { return !m_Operations.empty(); });
            --m_Idle;
            std::function<void()> operation = std::move(m_Operations.front());
            m_Operations.pop_front();
            lock.unlock();
            operation();
            lock.lock();
        }
    }

    const char* m_Name;
    int m_Max;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    std::vector<std::unique_ptr<Thread>> m_Threads;
    int m_Idle = 0;
};

int ActiveProcessorCount() {
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

// Made on the first start; never destroyed, since their threads live as long as the process.
OperationQueue* gWebQueue = nullptr;
OperationQueue* gFileQueue = nullptr;
std::once_flag gQueuesOnce;

void CreateQueues() {
    std::call_once(gQueuesOnce, [] {
        Poco::Net::initializeSSL();
        gWebQueue = new OperationQueue(kWWWWebOperationQueueName, WWWWebQueueMaxConcurrent());
        gFileQueue = new OperationQueue(kWWWFileOperationQueueName, WWWFileQueueMaxConcurrent());
    });
}

DirevWWWConnectionDelegate* AsDelegate(void* delegate) {
    return static_cast<DirevWWWConnectionDelegate*>(delegate);
}

std::string OriginOf(const Poco::URI& uri) {
    return Poco::toLower(uri.getScheme()) + "://" + Poco::toLower(uri.getHost()) + ":" + std::to_string(uri.getPort());
}

bool IsRedirectToFollow(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A client session whose body bytes the transport reads itself, straight from the session's buffer and
// socket (Poco's body streams end quietly where a chunked body breaks off).
template <class Session>
class BodySession final : public Session {
public:
    using Session::Session;
    // Up to `length` bytes; 0 at the end of the connection. Throws on timeouts and socket errors.
    int ReadBody(char* buffer, std::streamsize length) { return Session::read(buffer, length); }
};
using BodyReader = std::function<int(char* buffer, std::streamsize length)>;

// The whole transfer ran out of time.
struct DeadlineExceeded {};

enum class BodyFraming { kNone, kLength, kChunked, kUntilClose };
enum class BodyEnd {
    kComplete, // as long as its framing says
    kBroken,   // cut off or framed wrongly
    kStopped,  // the receiver stopped it (an abort)
};

// Reads through `read`, one byte or a run at a time.
class BodyBytes {
public:
    explicit BodyBytes(const BodyReader& read) : m_Read(read) {}
    // Up to `length` bytes; 0 at the end.
    size_t Read(char* out, size_t length) {
        if (m_At < m_End) {
            size_t count = std::min(length, m_End - m_At);
            std::memcpy(out, m_Buffer + m_At, count);
            m_At += count;
            return count;
        }
        int got = m_Read(out, static_cast<std::streamsize>(length));
        return got > 0 ? static_cast<size_t>(got) : 0;
    }
    // A line without its CR LF (or LF); false at the end of the bytes or past `limit` characters.
    bool ReadLine(std::string& line, size_t limit) {
        line.clear();
        for (;;) {
            if (m_At == m_End) {
                int got = m_Read(m_Buffer, sizeof m_Buffer);
                if (got <= 0) {
                    return false;
                }
                m_At = 0;
                m_End = static_cast<size_t>(got);
            }
            char c = m_Buffer[m_At++];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return true;
            }
            if (line.size() > limit) {
                return false;
            }
            line += c;
        }
    }

private:
    const BodyReader& m_Read;
    char m_Buffer[4096];
    size_t m_At = 0;
    size_t m_End = 0;
};

// A chunk-size line: 1 to 16 hex digits, then optional blanks and extensions after ';'.
bool ParseChunkSize(const std::string& line, uint64_t& size) {
    size = 0;
    size_t digits = 0;
    for (; digits < line.size(); ++digits) {
        char c = line[digits];
        int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (value < 0) {
            break;
        }
        if (digits == 16) {
            return false; // more than 64 bits
        }
        size = size << 4 | static_cast<uint64_t>(value);
    }
    if (digits == 0) {
        return false;
    }
    size_t rest = digits;
    while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t')) {
        ++rest;
    }
    return rest == line.size() || line[rest] == ';';
}

// Reads a body as its framing says, handing every run of bytes to `deliver` (false stops).
BodyEnd ReadHttpBody(BodyFraming framing, int64_t contentLength, const BodyReader& read,
                     const std::function<bool(const char*, size_t)>& deliver) {
    std::vector<char> chunk(kChunkSize);
    BodyBytes bytes(read);
    auto copy = [&](uint64_t count) {
        while (count > 0) {
            size_t got = bytes.Read(chunk.data(), static_cast<size_t>(std::min<uint64_t>(count, chunk.size())));
            if (got == 0) {
                return BodyEnd::kBroken;
            }
            if (!deliver(chunk.data(), got)) {
                return BodyEnd::kStopped;
            }
            count -= got;
        }
        return BodyEnd::kComplete;
    };
    switch (framing) {
        case BodyFraming::kNone:
            return BodyEnd::kComplete;
        case BodyFraming::kLength:
            return contentLength < 0 ? BodyEnd::kBroken : copy(static_cast<uint64_t>(contentLength));
        case BodyFraming::kUntilClose:
            for (;;) {
                size_t got = bytes.Read(chunk.data(), chunk.size());
                if (got == 0) {
                    return BodyEnd::kComplete;
                }
                if (!deliver(chunk.data(), got)) {
                    return BodyEnd::kStopped;
                }
            }
        case BodyFraming::kChunked:
            break;
    }
    std::string line;
    for (;;) {
        uint64_t size = 0;
        if (!bytes.ReadLine(line, 1024) || !ParseChunkSize(line, size)) {
            return BodyEnd::kBroken;
        }
        if (size == 0) {
            // Trailer fields up to the empty line.
            do {
                if (!bytes.ReadLine(line, 8192)) {
                    return BodyEnd::kBroken;
                }
            } while (!line.empty());
            return BodyEnd::kComplete;
        }
        BodyEnd end = copy(size);
        if (end != BodyEnd::kComplete) {
            return end;
        }
        if (!bytes.ReadLine(line, 0) || !line.empty()) {
            return BodyEnd::kBroken;
        }
    }
}

} // namespace

const char* const kWWWWebOperationQueueName = "net.vesprin.WebOperationQueue";
const char* const kWWWFileOperationQueueName = "net.vesprin.FileOperationQueue";

int WWWWebQueueMaxConcurrent() {
    return 5 * ActiveProcessorCount();
}
int WWWFileQueueMaxConcurrent() {
    return ActiveProcessorCount();
}
const char* WWWCurrentOperationQueueName() {
    return tCurrentQueueName;
}

void WWWConnectionSetPinnedCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(gCALock);
    gPinnedCAFile = path;
}

void WWWConnectionSetTimeLimits(double readSeconds, double transferSeconds) {
    gReadSeconds.store(readSeconds);
    gTransferSeconds.store(transferSeconds);
}

// ---- Header dictionaries

const std::string* WWWHeaderDictionary::Find(const std::string& name) const {
    for (const auto& entry : entries) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

WWWHeaderDictionary* CreateHeaderDictionary(size_t capacity) {
    auto* dictionary = new WWWHeaderDictionary();
    dictionary->entries.reserve(capacity);
    return dictionary;
}

void SetHeaderDictionaryValue(WWWHeaderDictionary* dictionary, const char* name, const char* value) {
    for (auto& entry : dictionary->entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    dictionary->entries.emplace_back(name, value);
}

void DestroyHeaderDictionary(WWWHeaderDictionary* dictionary) {
    delete dictionary;
}

WWWConnectionReports SetWWWConnectionReports(const WWWConnectionReports& reports) {
    std::lock_guard<std::mutex> lock(gReportsLock);
    WWWConnectionReports previous = gReports;
    gReports = reports;
    return previous;
}

const char* WWWConnectionErrorText(int32_t code) {
    switch (code) {
        case kWWWErrorTimedOut:
            return "The request timed out.";
        case kWWWErrorCannotFindHost:
            return "A server with the specified hostname could not be found.";
        case kWWWErrorCannotConnectToHost:
            return "Could not connect to the server.";
        case kWWWErrorNetworkConnectionLost:
            return "The network connection was lost.";
        case kWWWErrorHTTPTooManyRedirects:
            return "too many HTTP redirects";
        case kWWWErrorUserCancelledAuthentication:
            return "The operation couldn't be completed. (user cancelled authentication)";
        case kWWWErrorRedirectToUnsupportedURL:
            return "The server redirected to a URL that cannot be loaded.";
        case kWWWErrorInsecureRedirect:
            return "The server redirected a secure request to an insecure URL.";
        case kWWWErrorTransferDeadline:
            return "The transfer did not finish within its time limit.";
        case kWWWErrorFileDoesNotExist:
            return "The requested URL was not found on this server.";
        case kWWWErrorFileIsNotRegular:
            return "The requested URL is not a regular file.";
        case kWWWErrorServerCertificateUntrusted:
            return "The certificate for this server is invalid.";
        default:
            return "unknown error";
    }
}

std::string WWWLocalizedStringForStatusCode(int64_t status) {
    return Poco::Net::HTTPResponse::getReasonForStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
}

bool WWWURLRequest::IsFileURL() const {
    try {
        return EqualsIgnoringCase(Poco::URI(url).getScheme(), "file");
    } catch (const Poco::Exception&) {
        return false;
    }
}

WWWURLRequest* DirevWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const std::string& method,
                                                                         const std::string& url,
                                                                         const WWWHeaderDictionary* headers) {
    auto* request = new WWWURLRequest();
    request->url = url;
    request->method = method;
    if (headers != nullptr) {
        request->headers = *headers;
    }
    return request;
}

// ---- The delegate

DirevWWWConnectionDelegate::~DirevWWWConnectionDelegate() = default;

DirevWWWConnectionDelegate* DirevWWWConnectionDelegate::NewDelegateWithURL(const std::string& url, void* udata) {
    auto* delegate = new DirevWWWConnectionDelegate();
    delegate->InitWithURL(url, udata);
    return delegate;
}

DirevWWWConnectionDelegate* DirevWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata) {
    return NewDelegateWithURL(url != nullptr ? url : "", udata);
}

WWWURLRequest* DirevWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                   const WWWHeaderDictionary* headers) {
    DirevWWWRequestDefaultProvider provider;
    return provider.AllocRequestForHTTPMethod(method, url, headers);
}

void DirevWWWConnectionDelegate::Retain() {
    m_RefCount.fetch_add(1);
}

void DirevWWWConnectionDelegate::Release() {
    if (m_RefCount.fetch_sub(1) == 1) {
        delete this;
    }
}

bool DirevWWWConnectionDelegate::HandleAuthenticationChallenge(const WWWAuthenticationChallenge&, std::string&) {
    return false;
}

void DirevWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata) {
    m_RetryCount = 0;
    m_Url = url;
    try {
        Poco::URI uri(url);
        if (!uri.getUserInfo().empty()) {
            m_Url = ExtractUserPassFromUrl(url);
        }
        if (EqualsIgnoringCase(uri.getScheme(), "http")) {
            ReportWarning("You are using download over http. Currently direv adds NSAllowsArbitraryLoads to "
                          "Info.plist to simplify transition, but it will be removed soon. Please consider updating "
                          "to https.");
        }
    } catch (const Poco::Exception&) {
        // An unreadable URL is kept as given; the connection fails on it.
    }
    m_Udata = udata;
}

std::string DirevWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& url) {
    Poco::URI uri(url);
    const std::string& info = uri.getUserInfo();
    size_t colon = info.find(':');
    m_HasUser = true;
    m_User.clear();
    Poco::URI::decode(info.substr(0, colon), m_User);
    m_HasPassword = colon != std::string::npos;
    m_Password.clear();
    if (m_HasPassword) {
        Poco::URI::decode(info.substr(colon + 1), m_Password);
    }
    // Rebuilt from the raw text so that path, query and fragment keep their encoding.
    std::string rebuilt = uri.getScheme() + "://" + uri.getHost();
    size_t authorityStart = url.find("://");
    std::string rest = authorityStart == std::string::npos ? std::string() : url.substr(authorityStart + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, authorityEnd);
    std::string tail = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
    size_t at = authority.rfind('@');
    std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
    size_t portColon = hostPort.rfind(':');
    if (portColon != std::string::npos && hostPort.find(']', portColon) == std::string::npos &&
        portColon + 1 < hostPort.size()) {
        rebuilt += ":" + hostPort.substr(portColon + 1);
    }
    return rebuilt + tail;
}

void DirevWWWConnectionDelegate::SetRequest(WWWURLRequest* request) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Request.reset(request);
    m_Condition = std::make_shared<Condition>();
}

bool DirevWWWConnectionDelegate::HasRequest() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Request != nullptr;
}

void DirevWWWConnectionDelegate::SetBody(const void* body, uint64_t length) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Request == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(body);
    m_Request->body.assign(bytes, bytes + length);
    m_Request->hasBody = true;
    SetHeaderDictionaryValue(&m_Request->headers, "Content-Length", std::to_string(length).c_str());
}

void DirevWWWConnectionDelegate::Start() {
    CreateQueues();
    bool file = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Request == nullptr || m_OperationQueued) {
            return;
        }
        file = m_Request->IsFileURL();
        m_OperationQueued = true;
    }
    // The operation keeps the delegate alive until it has ended.
    Retain();
    (file ? gFileQueue : gWebQueue)->Add([this] {
        m_OperationThread.store(static_cast<uint64_t>(GetCurrentThreadID()));
        RunOperation();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_OperationEnded = true;
        }
        m_OperationChanged.notify_all();
        Release();
    });
}

void DirevWWWConnectionDelegate::Cancel() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_CancelSocket) {
        m_CancelSocket();
    }
}

void DirevWWWConnectionDelegate::SignalFinished() {
    std::shared_ptr<Condition> condition;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        condition = std::move(m_Condition);
        m_Condition.reset();
        m_Request.reset();
    }
    if (condition != nullptr) {
        std::lock_guard<std::mutex> lock(condition->mutex);
        condition->finished = true;
        condition->changed.notify_all();
    }
}

void DirevWWWConnectionDelegate::Wait() {
    std::shared_ptr<Condition> condition;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        condition = m_Condition;
    }
    if (condition == nullptr) {
        return;
    }
    std::unique_lock<std::mutex> lock(condition->mutex);
    condition->changed.wait(lock, [&] { return condition->finished; });
}

void DirevWWWConnectionDelegate::WaitForOperation() {
    if (m_OperationThread.load() == static_cast<uint64_t>(GetCurrentThreadID())) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_Lock);
    m_OperationChanged.wait(lock, [&] { return !m_OperationQueued || m_OperationEnded; });
}

void DirevWWWConnectionDelegate::Cleanup() {
    shouldAbort.store(true);
    Cancel();
    SignalFinished();
}

void DirevWWWConnectionDelegate::Fail(int32_t code) {
    if (Aborted()) {
        return;
    }
    WWWConnectionReports reports;
    {
        std::lock_guard<std::mutex> lock(gReportsLock);
        reports = gReports;
    }
    if (reports.onError != nullptr) {
        reports.onError(m_Udata, code, WWWConnectionErrorText(code));
    }
    if (reports.onComplete != nullptr) {
        reports.onComplete(m_Udata);
    }
    SignalFinished();
}

namespace {

WWWConnectionReports CurrentReports() {
    std::lock_guard<std::mutex> lock(gReportsLock);
    return gReports;
}

} // namespace

void DirevWWWConnectionDelegate::RunOperation() {
    WWWURLRequest request;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Request == nullptr || Aborted()) {
            return;
        }
        request = *m_Request;
    }
    if (request.IsFileURL()) {
        RunFile(request);
    } else {
        RunHttp(request);
    }
}

void DirevWWWConnectionDelegate::RunFile(const WWWURLRequest& request) {
    std::string path;
    try {
        path = Poco::URI(request.url).getPath();
    } catch (const Poco::Exception&) {
    }
    RegularFileOpen opened = RegularFileOpen::kMissing;
    std::FILE* file = path.empty() ? nullptr : OpenRegularFileStream(path.c_str(), &opened);
    if (file == nullptr) {
        Fail(opened == RegularFileOpen::kNotRegular ? kWWWErrorFileIsNotRegular : kWWWErrorFileDoesNotExist);
        return;
    }
    WWWConnectionReports reports = CurrentReports();
    HandleResponse(200, std::string(), -1, std::string(), false);
    std::vector<uint8_t> chunk(kChunkSize);
    for (;;) {
        size_t count = std::fread(chunk.data(), 1, chunk.size(), file);
        if (count == 0) {
            break;
        }
        if (Aborted()) {
            std::fclose(file);
            SignalFinished();
            return;
        }
        if (reports.onData != nullptr) {
            reports.onData(m_Udata, chunk.data(), count, static_cast<uint32_t>(m_EstimatedLength.load()));
        }
    }
    std::fclose(file);
    if (Aborted()) {
        return;
    }
    if (reports.onComplete != nullptr) {
        reports.onComplete(m_Udata);
    }
    SignalFinished();
}

void DirevWWWConnectionDelegate::HandleResponse(int64_t status, const std::string& reason, int64_t contentLength,
                                                const std::string& headerText, bool isHttp) {
    if (Aborted()) {
        SignalFinished();
        return;
    }
    WWWConnectionReports reports = CurrentReports();
    m_Status.store(200);
    if (isHttp) {
        m_Status.store(status);
        m_ResponseHeader = headerText;
        bool redirect = status >= 300 && status <= 399;
        m_EstimatedLength.store(contentLength >= 1 && !redirect ? static_cast<uint64_t>(contentLength) : 0);
        if (status >= 400 && reports.onError != nullptr) {
            reports.onError(m_Udata, static_cast<int32_t>(status), reason.c_str());
        }
    }
    if (reports.onResponse != nullptr) {
        reports.onResponse(m_Udata, m_Status.load(), m_EstimatedLength.load(),
                           isHttp ? m_ResponseHeader.c_str() : nullptr);
    }
}

bool DirevWWWConnectionDelegate::AnswerChallenge(const WWWAuthenticationChallenge& challenge,
                                                 const std::string& requestedOrigin, const std::string& method,
                                                 const std::string& uri, std::string& authorization) {
    std::string hookAnswer;
    if (HandleAuthenticationChallenge(challenge, hookAnswer)) {
        authorization = hookAnswer;
        return !authorization.empty();
    }
    bool first = m_RetryCount++ == 0;
    Poco::URI challenged(challenge.url);
    // Credentials go only to the origin they were given for, and only encrypted.
    bool sameOrigin = OriginOf(challenged) == requestedOrigin;
    bool secure = EqualsIgnoringCase(challenged.getScheme(), "https");
    if (!first || !sameOrigin || !secure || !m_HasUser || !m_HasPassword || m_User.empty() || m_Password.empty()) {
        return false;
    }
    bool basic = EqualsIgnoringCase(challenge.scheme, "Basic");
    bool digest = EqualsIgnoringCase(challenge.scheme, "Digest");
    if (!basic && !digest) {
        return false;
    }
    Poco::Net::HTTPRequest request(method, uri, Poco::Net::HTTPMessage::HTTP_1_1);
    Poco::Net::HTTPResponse response(Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED);
    response.set("WWW-Authenticate", challenge.header);
    try {
        Poco::Net::HTTPCredentials credentials(m_User, m_Password);
        credentials.authenticate(request, response);
    } catch (const Poco::Exception&) {
        return false;
    }
    authorization = request.get("Authorization", std::string());
    return !authorization.empty();
}

void DirevWWWConnectionDelegate::RunHttp(WWWURLRequest& request) {
    WWWConnectionReports reports = CurrentReports();
    std::string requestedOrigin;
    try {
        requestedOrigin = OriginOf(Poco::URI(m_Url));
    } catch (const Poco::Exception&) {
    }
    std::string url = request.url;
    std::string method = request.method;
    bool sendBody = request.hasBody;
    std::string authorization;
    int redirects = 0;
    bool connected = false;
    const double readSeconds = gReadSeconds.load();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(gTransferSeconds.load()));
    for (;;) {
        if (Aborted()) {
            return;
        }
        Poco::URI uri;
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        BodyReader readBody;
        try {
            uri = Poco::URI(url);
            if (EqualsIgnoringCase(uri.getScheme(), "https")) {
                std::string pinned;
                {
                    std::lock_guard<std::mutex> lock(gCALock);
                    pinned = gPinnedCAFile;
                }
                // Strict: Poco's relaxed mode skips the host-name check for loopback names. With pinned
                // authorities the system store is not loaded, so only they are trusted.
                Poco::Net::Context::Ptr context =
                    new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", pinned,
                                           Poco::Net::Context::VERIFY_STRICT, 9, pinned.empty());
                auto secure =
                    std::make_unique<BodySession<Poco::Net::HTTPSClientSession>>(uri.getHost(), uri.getPort(), context);
                readBody = [raw = secure.get()](char* buffer, std::streamsize length) {
                    return raw->ReadBody(buffer, length);
                };
                session = std::move(secure);
            } else if (EqualsIgnoringCase(uri.getScheme(), "http")) {
                auto plain = std::make_unique<BodySession<Poco::Net::HTTPClientSession>>(uri.getHost(), uri.getPort());
                readBody = [raw = plain.get()](char* buffer, std::streamsize length) {
                    return raw->ReadBody(buffer, length);
                };
                session = std::move(plain);
            }
        } catch (const Poco::Exception&) {
        }
        if (session == nullptr) {
            Fail(kWWWErrorCannotFindHost);
            return;
        }
        // Every wait on the server ends at the read limit or at the transfer's deadline, whichever comes first.
        auto untilDeadline = [&deadline] {
            return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        };
        auto limitWait = [&]() {
            double wait = std::min(readSeconds, untilDeadline());
            if (wait <= 0) {
                throw DeadlineExceeded();
            }
            Poco::Timespan span(static_cast<Poco::Timespan::TimeDiff>(wait * 1e6));
            session->setTimeout(span, span, span);
            if (session->connected()) {
                session->socket().setReceiveTimeout(span);
                session->socket().setSendTimeout(span);
            }
        };
        session->setKeepAlive(false);
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Only shuts the socket down, which wakes a blocked read or write; the queue thread closes it
            // (closing here could hand its descriptor to another socket while that thread still uses it).
            m_CancelSocket = [raw = session.get()] {
                Poco::Net::SocketImpl* socket = raw->socket().impl();
                if (socket != nullptr && socket->sockfd() != POCO_INVALID_SOCKET) {
                    ::shutdown(socket->sockfd(), SHUT_RDWR);
                }
            };
        }
        auto dropSession = [&] {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_CancelSocket = nullptr;
        };
        connected = false;
        try {
            std::string target = uri.getPathAndQuery();
            if (target.empty()) {
                target = "/";
            }
            Poco::Net::HTTPRequest out(method, target, Poco::Net::HTTPMessage::HTTP_1_1);
            for (const auto& [name, value] : request.headers.entries) {
                if (!out.has(name)) {
                    out.set(name, value);
                }
            }
            if (!sendBody) {
                out.erase("Content-Length");
            } else {
                out.setContentLength64(static_cast<Poco::Int64>(request.body.size()));
            }
            if (!authorization.empty()) {
                out.set("Authorization", authorization);
            }
            if (Aborted()) {
                dropSession();
                return;
            }
            limitWait();
            std::ostream& body = session->sendRequest(out);
            connected = true;
            if (sendBody) {
                size_t written = 0;
                while (written < request.body.size()) {
                    size_t count = std::min(kChunkSize, request.body.size() - written);
                    body.write(reinterpret_cast<const char*>(request.body.data() + written),
                               static_cast<std::streamsize>(count));
                    body.flush();
                    written += count;
                    if (Aborted()) {
                        dropSession();
                        return;
                    }
                    if (reports.onBodySent != nullptr) {
                        reports.onBodySent(m_Udata, static_cast<int64_t>(written),
                                           static_cast<int64_t>(request.body.size()));
                    }
                }
            }
            Poco::Net::HTTPResponse response;
            limitWait();
            // The body is read from the session itself (ReadHttpBody), not through the stream Poco makes
            // here: that stream ends quietly where the framing says the body is not complete.
            session->receiveResponse(response);
            int status = static_cast<int>(response.getStatus());

            if (status == 401 && response.has("WWW-Authenticate")) {
                WWWAuthenticationChallenge challenge;
                challenge.header = response.get("WWW-Authenticate");
                challenge.scheme = challenge.header.substr(0, challenge.header.find(' '));
                challenge.url = url;
                std::string answer;
                if (!AnswerChallenge(challenge, requestedOrigin, method, target, answer)) {
                    dropSession();
                    Fail(kWWWErrorUserCancelledAuthentication);
                    return;
                }
                authorization = answer;
                dropSession();
                continue;
            }
            if (IsRedirectToFollow(status) && response.has("Location")) {
                if (++redirects > kMaxRedirects) {
                    dropSession();
                    Fail(kWWWErrorHTTPTooManyRedirects);
                    return;
                }
                Poco::URI next(uri);
                next.resolve(response.get("Location"));
                // Only the web's own schemes are followed, and never from https down to http.
                bool nextHttps = EqualsIgnoringCase(next.getScheme(), "https");
                if (!nextHttps && !EqualsIgnoringCase(next.getScheme(), "http")) {
                    dropSession();
                    Fail(kWWWErrorRedirectToUnsupportedURL);
                    return;
                }
                if (EqualsIgnoringCase(uri.getScheme(), "https") && !nextHttps) {
                    dropSession();
                    Fail(kWWWErrorInsecureRedirect);
                    return;
                }
                bool toGet = status == 303 || ((status == 301 || status == 302) && method == "POST");
                if (toGet) {
                    method = "GET";
                    sendBody = false;
                }
                // An answer given to one origin is not carried to another.
                if (OriginOf(next) != OriginOf(uri)) {
                    authorization.clear();
                }
                url = next.toString();
                dropSession();
                continue;
            }

            std::string headerText =
                "Status: HTTP/1.1 " + std::to_string(status) + " " + WWWLocalizedStringForStatusCode(status) + "\n";
            for (const auto& [name, value] : response) {
                headerText += name + ": " + value + "\n";
            }
            int64_t contentLength = response.getContentLength64();
            HandleResponse(status, WWWLocalizedStringForStatusCode(status), contentLength, headerText, true);
            if (Aborted()) {
                dropSession();
                return;
            }
            bool bodyless = status < 200 || status == 204 || status == 304 || method == "HEAD";
            // A Content-Length that is there but not a length frames nothing: the body is broken.
            BodyFraming framing = bodyless                                ? BodyFraming::kNone
                                  : response.getChunkedTransferEncoding() ? BodyFraming::kChunked
                                  : response.has("Content-Length")        ? BodyFraming::kLength
                                                                          : BodyFraming::kUntilClose;
            auto deliver = [&](const char* bytes, size_t count) {
                if (Aborted()) {
                    return false;
                }
                if (reports.onData != nullptr) {
                    reports.onData(m_Udata, bytes, count, static_cast<uint32_t>(m_EstimatedLength.load()));
                }
                return !Aborted();
            };
            auto read = [&](char* buffer, std::streamsize length) {
                limitWait();
                return readBody(buffer, length);
            };
            BodyEnd end = ReadHttpBody(framing, contentLength, read, deliver);
            dropSession();
            if (Aborted()) {
                if (end == BodyEnd::kStopped) {
                    SignalFinished();
                }
                return;
            }
            if (end != BodyEnd::kComplete) {
                Fail(kWWWErrorNetworkConnectionLost);
                return;
            }
            if (reports.onComplete != nullptr) {
                reports.onComplete(m_Udata);
            }
            SignalFinished();
            return;
        } catch (const DeadlineExceeded&) {
            dropSession();
            Fail(kWWWErrorTransferDeadline);
        } catch (const Poco::TimeoutException&) {
            dropSession();
            // A wait cut short by the deadline is the deadline's failure, not the server's.
            Fail(untilDeadline() <= 0.01 ? kWWWErrorTransferDeadline : kWWWErrorTimedOut);
        } catch (const Poco::Net::HostNotFoundException&) {
            dropSession();
            Fail(kWWWErrorCannotFindHost);
        } catch (const Poco::Net::NoAddressFoundException&) {
            dropSession();
            Fail(kWWWErrorCannotFindHost);
        } catch (const Poco::Net::DNSException&) {
            dropSession();
            Fail(kWWWErrorCannotFindHost);
        } catch (const Poco::Net::SSLException&) {
            dropSession();
            Fail(kWWWErrorServerCertificateUntrusted);
        } catch (const Poco::Exception&) {
            dropSession();
            Fail(connected ? kWWWErrorNetworkConnectionLost : kWWWErrorCannotConnectToHost);
        } catch (const std::exception&) {
            dropSession();
            Fail(kWWWErrorNetworkConnectionLost);
        }
        return;
    }
}

// ---- Entry points

void* WWWConnectionCreate(void* udata, const char* method, const WWWHeaderDictionary* headers, const char* url) {
    DirevWWWConnectionDelegate* delegate = DirevWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    delegate->SetRequest(DirevWWWConnectionDelegate::NewRequestForHTTPMethod(method != nullptr ? method : "GET",
                                                                             delegate->Url(), headers));
    return delegate;
}

void WWWConnectionStart(void* delegate, const void* body, uint64_t length) {
    DirevWWWConnectionDelegate* self = AsDelegate(delegate);
    if (body != nullptr && length != 0) {
        // Through the request provider's record; the finish step may already have dropped it.
        self->SetBody(body, length);
    }
    self->Start();
}

bool WWWConnectionIsFinished(void* delegate) {
    return !AsDelegate(delegate)->HasRequest();
}

void WWWConnectionWait(void* delegate) {
    AsDelegate(delegate)->Wait();
}

void WWWConnectionAbort(void* delegate) {
    DirevWWWConnectionDelegate* self = AsDelegate(delegate);
    // The flag goes first, so the cancelled socket's failure is taken for the abort it is.
    self->shouldAbort.store(true);
    self->Cancel();
    self->SignalFinished();
}

void WWWConnectionDestroy(void* delegate) {
    DirevWWWConnectionDelegate* self = AsDelegate(delegate);
    self->Cleanup();
    // No report may reach the request record once its owner lets the connection go.
    self->WaitForOperation();
    self->Release();
}
