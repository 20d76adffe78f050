#include "Classes/Direv/WWWConnection.h"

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
#include <cstdio>
#include <deque>
#include <istream>
#include <ostream>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr int kMaxRedirects = 16;
constexpr long kTimeoutSeconds = 60;

std::mutex gReportsLock;
WWWConnectionReports gReports{};

std::mutex gCALock;
std::string gExtraCAFile;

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

void WWWConnectionSetExtraCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(gCALock);
    gExtraCAFile = path;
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
        case kWWWErrorFileDoesNotExist:
            return "The requested URL was not found on this server.";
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
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Fail(kWWWErrorFileDoesNotExist);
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
    for (;;) {
        if (Aborted()) {
            return;
        }
        Poco::URI uri;
        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        try {
            uri = Poco::URI(url);
            if (EqualsIgnoringCase(uri.getScheme(), "https")) {
                std::string ca;
                {
                    std::lock_guard<std::mutex> lock(gCALock);
                    ca = gExtraCAFile;
                }
                Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", ca,
                                                                         Poco::Net::Context::VERIFY_RELAXED, 9, true);
                session = std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), context);
            } else if (EqualsIgnoringCase(uri.getScheme(), "http")) {
                session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
            }
        } catch (const Poco::Exception&) {
        }
        if (session == nullptr) {
            Fail(kWWWErrorCannotFindHost);
            return;
        }
        session->setTimeout(Poco::Timespan(kTimeoutSeconds, 0));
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
            std::istream& in = session->receiveResponse(response);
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
            std::vector<char> chunk(kChunkSize);
            int64_t received = 0;
            for (;;) {
                if (in.peek() == std::char_traits<char>::eof()) {
                    break;
                }
                std::streamsize available = std::max<std::streamsize>(in.rdbuf()->in_avail(), 1);
                in.read(chunk.data(), std::min<std::streamsize>(available, static_cast<std::streamsize>(kChunkSize)));
                std::streamsize count = in.gcount();
                if (count <= 0) {
                    break;
                }
                if (Aborted()) {
                    dropSession();
                    SignalFinished();
                    return;
                }
                received += count;
                if (reports.onData != nullptr) {
                    reports.onData(m_Udata, chunk.data(), static_cast<size_t>(count),
                                   static_cast<uint32_t>(m_EstimatedLength.load()));
                }
            }
            dropSession();
            if (Aborted()) {
                return;
            }
            bool bodyless = status < 200 || status == 204 || status == 304;
            if (!bodyless && contentLength >= 0 && received < contentLength) {
                Fail(kWWWErrorNetworkConnectionLost);
                return;
            }
            if (reports.onComplete != nullptr) {
                reports.onComplete(m_Udata);
            }
            SignalFinished();
            return;
        } catch (const Poco::TimeoutException&) {
            dropSession();
            Fail(kWWWErrorTimedOut);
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
