#include "updater/fetch.h"

#include "project/recordio.h"
#include "project/trim.h"
#include "updater/reply_decoder.h"
#include "updater/update_manager.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace quella::updater {

namespace {
// An update-information file is a few lines; more is not one.
constexpr std::size_t kMaxInformationBytes = MaxUpdateInformationBytes;
// The framing of an answer, bounded as its body is: a status line, a header
// field or a chunk-size line (its extension and leading zeros included), all
// header fields of one answer, the interim answers ("100 Continue") before
// the final one, and the redirects followed.
constexpr std::size_t kMaxLineBytes = 8 * 1024;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr int kMaxInterimAnswers = 8;
constexpr int kMaxRedirects = 5;

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A header field or chunk size without the blanks around it; a stray carriage return ends it too.
std::string_view TrimBlanks(std::string_view s) { return TrimAnyRight(TrimAnyLeft(s, blanks::SpacesTabs), " \t\r"); }

// One GET of the update information over HTTP/1.1, read here as it arrives so
// that every part of the exchange is bounded: each piece of framing in bytes,
// the time from the request to the first body byte, and the whole exchange in
// time; the body in what it decodes to (ReplyDecoder). Everything runs on the
// calling thread, so an exchange that ends is over at once.
class BoundedGet {
public:
    BoundedGet(bool offlineTests, int timeoutMs) : offline_(offlineTests), timeoutMs_(timeoutMs) {}

    std::optional<std::string> Run(const QUrl& url)
    {
        QTimer whole;
        whole.setSingleShot(true);
        QObject::connect(&whole, &QTimer::timeout, &loop_, [this] { Fail(); });
        firstBodyByte_.setSingleShot(true);
        QObject::connect(&firstBodyByte_, &QTimer::timeout, &loop_, [this] { Fail(); });
        whole.start(timeoutMs_);
        // A connection refused at once has ended the exchange before the loop.
        if (Start(url) && !finished_) loop_.exec();
        Drop();
        if (!ok_ || !decoder_ || !decoder_->Complete()) return std::nullopt;
        return decoder_->Text();
    }

private:
    enum class Part { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    bool Start(const QUrl& url)
    {
        const QString scheme = url.scheme().toLower();
        if ((scheme != "http" && scheme != "https") || url.host().isEmpty() ||
            !SourceAllowed(url.toString().toStdString(), offline_))
            return false;
        url_ = url;
        Drop();
        buffer_.clear();
        at_ = 0;
        part_ = Part::Status;
        interim_ = 0;
        ResetAnswer();
        const bool secure = scheme == "https";
        if (secure) {
            auto* s = new QSslSocket;
            socket_ = s;
            QObject::connect(s, &QSslSocket::encrypted, &loop_, [this] { SendRequest(); });
            s->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
        } else {
            socket_ = new QTcpSocket;
            QObject::connect(socket_, &QTcpSocket::connected, &loop_, [this] { SendRequest(); });
            socket_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
        }
        QTcpSocket* s = socket_;
        QObject::connect(s, &QTcpSocket::readyRead, &loop_, [this, s] {
            if (s != socket_) return;
            const QByteArray bytes = s->readAll();
            buffer_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            Parse(false);
        });
        QObject::connect(s, &QTcpSocket::disconnected, &loop_, [this, s] {
            if (s == socket_) Parse(true);
        });
        QObject::connect(s, &QTcpSocket::errorOccurred, &loop_, [this, s](QAbstractSocket::SocketError e) {
            if (s != socket_) return;
            if (e == QAbstractSocket::RemoteHostClosedError)
                Parse(true);
            else
                Fail();
        });
        return true;
    }

    void SendRequest()
    {
        QByteArray target = url_.path(QUrl::FullyEncoded).toUtf8();
        if (target.isEmpty()) target = "/";
        if (url_.hasQuery()) target += "?" + url_.query(QUrl::FullyEncoded).toUtf8();
        QByteArray host = url_.host(QUrl::FullyEncoded).toUtf8();
        if (host.contains(':')) host = "[" + host + "]";
        if (url_.port() != -1) host += ":" + QByteArray::number(url_.port());
        // Asked for here, so a compressed body is decoded by the reader, which
        // counts what it decodes to.
        const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                                   "\r\nAccept-Encoding: gzip, deflate\r\nConnection: close\r\n\r\n";
        socket_->write(request);
        firstBodyByte_.start(UpdateFirstBodyByteMs);
    }

    void ResetAnswer()
    {
        headerBytes_ = 0;
        status_ = 0;
        contentLength_ = -1;
        chunked_ = false;
        encoding_.clear();
        location_.clear();
    }

    // The next line (without its line end) when a whole one is there; fails
    // the exchange when a line grows past its bound.
    bool NextLine(std::string_view& line)
    {
        const auto nl = buffer_.find('\n', at_);
        if (nl == std::string::npos) {
            if (buffer_.size() - at_ > kMaxLineBytes) Fail();
            return false;
        }
        if (nl - at_ > kMaxLineBytes) {
            Fail();
            return false;
        }
        line = std::string_view(buffer_).substr(at_, nl - at_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at_ = nl + 1;
        return true;
    }

    void Parse(bool ended)
    {
        while (!finished_) {
            if (!Step()) break;
        }
        if (finished_) return;
        // Consumed bytes go, so the buffer holds only what is not read yet.
        if (at_ > 0) {
            buffer_.erase(0, at_);
            at_ = 0;
        }
        if (ended) {
            // The connection closed: the end of a body that runs to it, else too soon.
            if (part_ == Part::Body && contentLength_ < 0 && !chunked_)
                Finish();
            else
                Fail();
        }
    }

    // One piece of the answer; false when more bytes are needed.
    bool Step()
    {
        std::string_view line;
        switch (part_) {
        case Part::Status: {
            if (!NextLine(line)) return false;
            // "HTTP/1.x 200 Reason"
            if (line.substr(0, 5) != "HTTP/" || line.size() < 12 || line[8] != ' ') return Fail();
            const std::string_view code = line.substr(9, 3);
            if (!std::isdigit(static_cast<unsigned char>(code[0])) ||
                !std::isdigit(static_cast<unsigned char>(code[1])) ||
                !std::isdigit(static_cast<unsigned char>(code[2])))
                return Fail();
            status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
            part_ = Part::Headers;
            return true;
        }
        case Part::Headers:
        case Part::Trailers: {
            if (!NextLine(line)) return false;
            headerBytes_ += line.size() + 2;
            if (headerBytes_ > kMaxHeaderBytes) return Fail();
            if (!line.empty()) {
                if (part_ == Part::Headers) Field(line);
                return true;
            }
            if (part_ == Part::Trailers) return Finish();
            return AnswerHeadEnded();
        }
        case Part::Body: {
            std::size_t n = buffer_.size() - at_;
            if (contentLength_ >= 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(contentLength_) - bodyRead_);
            if (n > 0 && !TakeBody(n)) return false;
            if (contentLength_ >= 0 && bodyRead_ == static_cast<std::size_t>(contentLength_)) return Finish();
            return false;
        }
        case Part::ChunkSize: {
            if (!NextLine(line)) return false;
            const std::string_view size = TrimBlanks(line.substr(0, line.find(';')));
            if (size.empty() || size.size() > 8) return Fail();
            std::size_t value = 0;
            for (const char c : size) {
                if (!std::isxdigit(static_cast<unsigned char>(c))) return Fail();
                value =
                    value * 16 + static_cast<std::size_t>(std::isdigit(static_cast<unsigned char>(c))
                                                              ? c - '0'
                                                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
            }
            if (value == 0) {
                headerBytes_ = 0;
                part_ = Part::Trailers;
                return true;
            }
            if (value > kMaxInformationBytes + ReplyDecoder::FramingAllowance) return Fail();
            chunkLeft_ = value;
            part_ = Part::ChunkData;
            return true;
        }
        case Part::ChunkData: {
            const std::size_t n = std::min(chunkLeft_, buffer_.size() - at_);
            if (n == 0) return false;
            if (!TakeBody(n)) return false;
            chunkLeft_ -= n;
            if (chunkLeft_ == 0) part_ = Part::ChunkEnd;
            return true;
        }
        case Part::ChunkEnd:
            if (!NextLine(line)) return false;
            if (!line.empty()) return Fail();
            part_ = Part::ChunkSize;
            return true;
        }
        return false;
    }

    void Field(std::string_view line)
    {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const std::string name = Lower(TrimBlanks(line.substr(0, colon)));
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (name == "content-length") {
            long long n = 0;
            if (value.empty() || value.size() > 12) {
                contentLength_ = -2;
                return;
            }
            for (const char c : value) {
                if (!std::isdigit(static_cast<unsigned char>(c))) {
                    contentLength_ = -2;
                    return;
                }
                n = n * 10 + (c - '0');
            }
            if (contentLength_ != -2) contentLength_ = n;
        } else if (name == "transfer-encoding") {
            chunked_ = Lower(value).find("chunked") != std::string::npos;
        } else if (name == "content-encoding") {
            encoding_ = std::string(value);
        } else if (name == "location") {
            location_ = std::string(value);
        }
    }

    bool AnswerHeadEnded()
    {
        if (status_ >= 100 && status_ < 200) {
            // An interim answer; the final one follows. A switch of protocol is none of ours.
            if (status_ == 101 || ++interim_ > kMaxInterimAnswers) return Fail();
            ResetAnswer();
            part_ = Part::Status;
            return true;
        }
        if (status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307 || status_ == 308) {
            const QUrl next = url_.resolved(QUrl(QString::fromStdString(location_)));
            // Never from https to http, nor past the redirect bound.
            if (location_.empty() || ++redirects_ > kMaxRedirects ||
                (url_.scheme().toLower() == "https" && next.scheme().toLower() != "https"))
                return Fail();
            if (!Start(next)) return Fail();
            return false;
        }
        if (status_ != 200 || contentLength_ == -2) return Fail();
        if (contentLength_ > static_cast<long long>(kMaxInformationBytes + ReplyDecoder::FramingAllowance))
            return Fail();
        ReplyDecoder::Coding coding = ReplyDecoder::Coding::Plain;
        if (!ReplyDecoder::CodingOf(encoding_, coding)) return Fail();
        decoder_ = std::make_unique<ReplyDecoder>(coding, kMaxInformationBytes);
        bodyRead_ = 0;
        if (chunked_) {
            part_ = Part::ChunkSize;
            return true;
        }
        part_ = Part::Body;
        if (contentLength_ == 0) return Finish();
        return true;
    }

    bool TakeBody(std::size_t n)
    {
        firstBodyByte_.stop();
        const bool taken = decoder_->Add(std::string_view(buffer_).substr(at_, n));
        at_ += n;
        bodyRead_ += n;
        if (!taken) Fail();
        return taken;
    }

    bool Finish()
    {
        ok_ = true;
        End();
        return false;
    }

    bool Fail()
    {
        ok_ = false;
        End();
        return false;
    }

    void End()
    {
        finished_ = true;
        firstBodyByte_.stop();
        loop_.quit();
    }

    void Drop()
    {
        if (!socket_) return;
        QTcpSocket* s = socket_;
        socket_ = nullptr;
        s->disconnect();
        s->abort();
        s->deleteLater();
    }

    bool offline_;
    int timeoutMs_;
    QEventLoop loop_;
    QTimer firstBodyByte_;
    QTcpSocket* socket_ = nullptr;
    QUrl url_;
    std::string buffer_;
    std::size_t at_ = 0;
    Part part_ = Part::Status;
    int interim_ = 0;
    int redirects_ = 0;
    std::size_t headerBytes_ = 0;
    int status_ = 0;
    long long contentLength_ = -1;  // -1 none given, -2 not a length
    bool chunked_ = false;
    std::string encoding_;
    std::string location_;
    std::size_t bodyRead_ = 0;
    std::size_t chunkLeft_ = 0;
    std::unique_ptr<ReplyDecoder> decoder_;
    bool finished_ = false;
    bool ok_ = false;
};
}  // namespace

bool OfflineTestsFromEnvironment()
{
    const char* v = std::getenv("QUELLA_OFFLINE_TESTS");
    return v && std::strcmp(v, "1") == 0;
}

std::optional<std::string> FetchUpdateInformation(const std::string& url, bool offlineTests, int timeoutMs)
{
    if (!SourceAllowed(url, offlineTests)) return std::nullopt;
    const QUrl u(QString::fromStdString(url));
    if (!u.isValid()) return std::nullopt;
    if (u.isLocalFile()) {
        const std::string path = u.toLocalFile().toStdString();
        if (!CheckFileToRead(path, kMaxInformationBytes)) return std::nullopt;
        std::string bytes;
        if (!ReadWholeFile(path, bytes, kMaxInformationBytes)) return std::nullopt;
        return bytes;
    }
    return BoundedGet(offlineTests, timeoutMs).Run(u);
}

}  // namespace quella::updater
