#include "updater/fetch.h"

#include "project/recordio.h"
#include "updater/reply_decoder.h"
#include "updater/update_manager.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace quella::updater {

namespace {
// An update-information file is a few lines; more is not one.
constexpr std::size_t kMaxInformationBytes = MaxUpdateInformationBytes;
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
    QNetworkAccessManager network;
    QNetworkRequest request(u);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Asked for here, so the network layer hands over a compressed body as it
    // came and the reader below decodes it, counting what it decodes to.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply longer than an information file can be is refused as soon as it
    // says so or brings more: the body is taken as it arrives and decoded, both
    // what arrives and what it decodes to counted, and the reply holds no more
    // than that in hand, so
    // however the server sends it (with a length, chunked, compressed, slowly)
    // no more is received or inflated.
    reply->setReadBufferSize(static_cast<qint64>(kMaxInformationBytes) + 1);
    std::unique_ptr<ReplyDecoder> decoder;
    bool refused = false;
    auto refuse = [&] {
        reply->abort();
        refused = true;
    };
    auto take = [&] {
        if (refused) return;
        if (!decoder) {
            ReplyDecoder::Coding coding = ReplyDecoder::Coding::Plain;
            if (!ReplyDecoder::CodingOf(reply->rawHeader("Content-Encoding").toStdString(), coding)) return refuse();
            decoder = std::make_unique<ReplyDecoder>(coding, kMaxInformationBytes);
        }
        const QByteArray bytes = reply->readAll();
        if (!decoder->Add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) refuse();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64 total) {
        // Compressed, the information is no longer than it decodes to, but
        // for a little framing.
        if (!refused && total > qint64(kMaxInformationBytes + ReplyDecoder::FramingAllowance)) refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    // A second guard: the loop ends even if the transfer timeout never fires.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(timeoutMs + 1000);
    if (!reply->isFinished()) loop.exec();
    take();
    std::optional<std::string> out;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect to a non-loopback place is not followed while testing offline.
    if (!refused && decoder && decoder->Complete() && reply->error() == QNetworkReply::NoError &&
        (status == 0 || status == 200) && SourceAllowed(reply->url().toString().toStdString(), offlineTests))
        out = decoder->Text();
    reply->deleteLater();
    return out;
}

}  // namespace quella::updater
