#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The URL-connection transport: one HTTP, HTTPS or file request run on a thread of one of two
// process-wide operation queues (Poco's client sessions for the web, the local file for file URLs). It
// knows nothing of the engine's objects: what happens goes to the report functions installed with
// SetWWWConnectionReports, all called on the connection's queue thread with the opaque request record
// (udata) first.

// A platform header dictionary: names unique as given (exact comparison), in insertion order.
struct WWWHeaderDictionary {
    std::vector<std::pair<std::string, std::string>> entries;
    // Null when the name is not there.
    const std::string* Find(const std::string& name) const;
};

WWWHeaderDictionary* CreateHeaderDictionary(size_t capacity);
// Stores the value under the name, replacing the value of the same name.
void SetHeaderDictionaryValue(WWWHeaderDictionary* dictionary, const char* name, const char* value);
void DestroyHeaderDictionary(WWWHeaderDictionary* dictionary);

// The engine's web request implements these (see Runtime/Platform/iPhoneWWW.h).
struct WWWConnectionReports {
    // headerText is null when the response is not an HTTP response.
    void (*onResponse)(void* udata, int64_t status, uint64_t expectedLength, const char* headerText);
    void (*onData)(void* udata, const void* bytes, size_t length, uint32_t expectedLength);
    void (*onError)(void* udata, int32_t code, const char* message);
    void (*onComplete)(void* udata);
    void (*onBodySent)(void* udata, int64_t totalWritten, int64_t totalExpected);
};
// Returns the reports it replaces.
WWWConnectionReports SetWWWConnectionReports(const WWWConnectionReports& reports);

// Failure codes and their fixed texts.
enum WWWConnectionErrorCode : int32_t {
    kWWWErrorTimedOut = -1001,
    kWWWErrorCannotFindHost = -1003,
    kWWWErrorCannotConnectToHost = -1004,
    kWWWErrorNetworkConnectionLost = -1005,
    kWWWErrorHTTPTooManyRedirects = -1007,
    kWWWErrorUserCancelledAuthentication = -1012,
    kWWWErrorRedirectToUnsupportedURL = -1010,
    kWWWErrorInsecureRedirect = -1022,
    kWWWErrorTransferDeadline = -1099,
    kWWWErrorFileDoesNotExist = -1100,
    kWWWErrorFileIsNotRegular = -1101,
    kWWWErrorServerCertificateUntrusted = -1202,
};
const char* WWWConnectionErrorText(int32_t code);

// The status text of an HTTP status ("Not Found").
std::string WWWLocalizedStringForStatusCode(int64_t status);

// The request to send: URL, method, header fields and body.
struct WWWURLRequest {
    std::string url;
    std::string method;
    WWWHeaderDictionary headers;
    std::vector<uint8_t> body;
    bool hasBody = false;
    bool IsFileURL() const;
};

// Makes the requests of new connections.
class DirevWWWRequestProvider {
public:
    virtual ~DirevWWWRequestProvider() = default;
    virtual WWWURLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                     const WWWHeaderDictionary* headers) = 0;
};

// Platform defaults for everything but URL, method and headers.
class DirevWWWRequestDefaultProvider final : public DirevWWWRequestProvider {
public:
    WWWURLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                             const WWWHeaderDictionary* headers) override;
};

// An authentication challenge as the server put it.
struct WWWAuthenticationChallenge {
    std::string scheme; // "Basic", "Digest", ...
    std::string header; // the whole WWW-Authenticate value
    std::string url;    // the URL that was challenged
};

class DirevWWWConnectionDelegate {
public:
    virtual ~DirevWWWConnectionDelegate();

    // New delegates with one reference.
    static DirevWWWConnectionDelegate* NewDelegateWithURL(const std::string& url, void* udata);
    static DirevWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    static WWWURLRequest* NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                  const WWWHeaderDictionary* headers);

    void Retain();
    void Release();

    // A hook for subclasses: true when it has answered the challenge itself (then it sets `answer`).
    virtual bool HandleAuthenticationChallenge(const WWWAuthenticationChallenge& challenge, std::string& answer);

    // The URL actually requested: the given one without its user information.
    const std::string& Url() const { return m_Url; }
    void* Udata() const { return m_Udata; }
    int64_t Status() const { return m_Status.load(); }
    uint64_t EstimatedLength() const { return m_EstimatedLength.load(); }
    int32_t RetryCount() const { return m_RetryCount; }
    bool HasUser() const { return m_HasUser; }
    const std::string& User() const { return m_User; }

    // ---- Used by the entry points.
    void InitWithURL(const std::string& url, void* udata);
    std::string ExtractUserPassFromUrl(const std::string& url);
    void SetRequest(WWWURLRequest* request);
    void SetBody(const void* body, uint64_t length);
    bool HasRequest();
    void Start();
    void Cancel();
    void SignalFinished();
    void Wait();
    // Blocks until the queue operation of this delegate has ended (at once when it never started or
    // when called from that operation's own thread).
    void WaitForOperation();
    void Cleanup();
    std::atomic<bool> shouldAbort{false};

protected:
    DirevWWWConnectionDelegate() = default;

private:
    friend struct WWWConnectionOperation;
    void RunOperation();
    void RunFile(const WWWURLRequest& request);
    void RunHttp(WWWURLRequest& request);
    void HandleResponse(int64_t status, const std::string& reason, int64_t contentLength, const std::string& headerText,
                        bool isHttp);
    // True when the credentials answer this challenge (and sets the Authorization value).
    bool AnswerChallenge(const WWWAuthenticationChallenge& challenge, const std::string& requestedOrigin,
                         const std::string& method, const std::string& uri, std::string& authorization);
    void Fail(int32_t code);
    bool Aborted() const { return shouldAbort.load(); }

    std::atomic<int32_t> m_RefCount{1};
    void* m_Udata = nullptr;
    std::string m_Url;
    std::string m_User;
    std::string m_Password;
    bool m_HasUser = false;
    bool m_HasPassword = false;
    std::string m_ResponseHeader;
    std::atomic<int64_t> m_Status{200};
    std::atomic<uint64_t> m_EstimatedLength{0};
    int32_t m_RetryCount = 0;

    // Guards the request, the condition, the running socket and the operation state.
    std::mutex m_Lock;
    std::unique_ptr<WWWURLRequest> m_Request;
    struct Condition {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
    };
    std::shared_ptr<Condition> m_Condition;
    std::function<void()> m_CancelSocket; // shuts the running connection's socket down
    bool m_OperationQueued = false;
    bool m_OperationEnded = false;
    std::condition_variable m_OperationChanged;
    std::atomic<uint64_t> m_OperationThread{0};
};

// ---- The entry points. "delegate" carries one reference from WWWConnectionCreate.
void* WWWConnectionCreate(void* udata, const char* method, const WWWHeaderDictionary* headers, const char* url);
void WWWConnectionStart(void* delegate, const void* body, uint64_t length);
bool WWWConnectionIsFinished(void* delegate);
void WWWConnectionWait(void* delegate);
void WWWConnectionAbort(void* delegate);
void WWWConnectionDestroy(void* delegate);

// The queue names and how many operations each runs at once.
extern const char* const kWWWWebOperationQueueName;
extern const char* const kWWWFileOperationQueueName;
int WWWWebQueueMaxConcurrent();
int WWWFileQueueMaxConcurrent();
// The name of the queue whose thread calls this, or null off the queues.
const char* WWWCurrentOperationQueueName();

// The pinned certificate authorities (a PEM file; empty for none): when set, https trusts only them, not
// the system store. Host names are verified either way, loopback names included.
void WWWConnectionSetPinnedCAFile(const std::string& path);

// Time limits of a web transfer, in seconds: `readSeconds` for each wait on the server (connecting,
// sending, every read; 60 by default), `transferSeconds` for the whole transfer from its start to its
// last byte, redirects included (1800 by default). A transfer reads them when it starts. Any thread.
void WWWConnectionSetTimeLimits(double readSeconds, double transferSeconds);
