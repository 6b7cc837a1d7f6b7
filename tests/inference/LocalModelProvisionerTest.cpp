/*
 * Drives a model install end to end against a loopback HTTP server and checks what it leaves on
 * disk, what it asked the server for, and which progress, log lines and errors it gave. A shared
 * fixture builds four small files, pins their digests and sizes in a catalog entry and serves
 * them. A fetcher in between redirects hub addresses to that server, so the code under test builds
 * its real URLs. Retry waits are only recorded and free space is set by the test, so results
 * depend on neither clock nor disk. The usual order is to arrange routes and model, run an
 * install, then read the server's request history, which survives a change of routes. The plain
 * tests at the end check the fetcher, the partial-file writer, the retry sleep and the digests
 * without the fixture.
 */
#include "inference/LocalModelProvisioner.h"

#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "inference/DownloadFile.h"
#include "inference/FileDigest.h"
#include "inference/ModelPin.h"
#include "inference/NetworkFileFetcher.h"
#include "kit/app/CorvaneError.h"
#include "kit/models/ModelCatalogModel.h"
#include "lm/testing/FixtureWriter.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::LogCapture;
using corvane::testing::LoopbackHttpServer;
using corvane::testing::runTask;

namespace {

// Sends the hub's addresses to the loopback server, through the real network fetcher.
class LoopbackFetcher final : public FileFetching {
public:
    // Plain HTTP has to be allowed explicitly because the loopback server speaks nothing else and
    // the inner fetcher refuses it by default. The timeout is a parameter so that a test of a
    // silent server can wait 300 ms instead of a minute.
    explicit LoopbackFetcher(QUrl base, std::chrono::milliseconds transferTimeout = std::chrono::seconds(60))
        : m_base(std::move(base)),
          m_inner(NetworkFileFetcher::Options{.allowsPlainHttp = true, .transferTimeout = transferTimeout}) {}
    // Called before each fetch with the hub's address.
    std::function<void(const QUrl&)> beforeFetch;
    // Body bytes written into files, over all fetches: what reached the disk, counted again after a restart.
    qint64 received = 0;

    // The url is taken by value because it is rewritten below. The file is held by reference
    // across the co_await, so it must outlive the returned task.
    QCoro::Task<void> fetch(QUrl url, DownloadFile& file, BytesCallback onBytes,
                            std::stop_token stop) override {
        // Runs before the address is rewritten, so hooks see the address the provisioner asked
        // for, not the loopback one.
        if (beforeFetch) {
            beforeFetch(url);
        }
        // Only scheme, host and port change. The path stays as the hub's, which is why the
        // server's routes are written with hub paths.
        url.setScheme(m_base.scheme());
        url.setHost(m_base.host());
        url.setPort(m_base.port());
        // Starts at the size already on disk, so a resumed partial copy is not counted as newly
        // received. It is shared because the callback below is a copyable function and its copies
        // must keep one common count.
        auto last = std::make_shared<qint64>(file.size());
        co_await m_inner.fetch(
            url, file,
            [this, last, onBytes](qint64 bytes) {
                // The callback reports a running total, not a step. From 50,000 to 58,000 this
                // adds 8,000; a fall from 50,000 to 8,000 means the file was started over, so the
                // whole 8,000 counts as written again.
                received += bytes >= *last ? bytes - *last : bytes;
                *last = bytes;
                if (onBytes) {
                    onBytes(bytes);
                }
            },
            stop);
    }

private:
    QUrl m_base;
    NetworkFileFetcher m_inner;
};

// The same size and seed give the same bytes on each run, so digests are repeatable. Different
// seeds give bodies of equal size and different contents, which the digest mismatch case relies
// on.
QByteArray bytes(qsizetype size, quint32 seed) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : data) {
        c = char(generator.bounded(256));
    }
    return data;
}

// The first byte a "Range: bytes=N-" header asks for; nothing for a request without one.
std::optional<qint64> rangeStart(const QByteArray& header) {
    if (!header.startsWith("Range: bytes=") || !header.endsWith('-')) {
        return std::nullopt;
    }
    // The prefix is 13 characters long and the closing dash is dropped: "Range: bytes=50000-"
    // leaves "50000".
    return header.mid(13).chopped(1).toLongLong();
}

QString sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Git hashes a blob with a header in front: the word blob, the size in decimal and a zero byte.
// For "abc" the hashed bytes are "blob 3", a zero byte, then "abc". The size is therefore part of
// the id and must be known before hashing begins.
QString gitBlobSha1(const QByteArray& data) {
    const QByteArray blob = "blob " + QByteArray::number(data.size()) + '\0' + data;
    return QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha1).toHex());
}

// A safetensors file of one U8 tensor holding `size` random bytes.
QByteArray safetensors(qsizetype size, quint32 seed) {
    // The folder is deleted when this function returns, so the file is read back into memory
    // before that.
    QTemporaryDir folder;
    const QByteArray data = bytes(size, seed);
    const std::string path = QFile::encodeName(folder.filePath("t.safetensors")).toStdString();
    lm::testing::writeSafetensors(
        path, {{"weight", "U8", {size}, std::vector<uint8_t>(data.begin(), data.end()), {}}});
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Truncating matters where a shorter body replaces a longer one, as the damage cases do. A failed
// assertion here leaves only this function; the calling test goes on, marked as failed.
void writeFile(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
}

// Two different commits, so that the request counts show which one a listing or a file was asked
// for.
constexpr const char* commitA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1";
constexpr const char* commitB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2";

// Collects reports under a lock. The tests read the values directly, without the lock, and do so
// only once the install has returned or thrown.
struct Progress {
    QMutex mutex;
    QList<double> values;
    void add(double value) {
        QMutexLocker locker(&mutex);
        values.append(value);
    }
};

// Holds the catalog entry, the server and the provisioner that a test needs. The starting state is
// a fully pinned model whose files are served correctly; a test then changes the routes, the model
// or the staged files before it installs.
class ModelProvisioning : public ::testing::Test {
public:
    void SetUp() override {
        // The third file is the large one, so a transfer can be caught in its middle.
        contents = {
            {"chat_template.jinja", "{{ messages }}"},
            {"config.json", R"({"model_type": "fixture", "hidden_size": 8})"},
            {"model.safetensors", safetensors(300'000, 3)},
            {"tokenizer.json", "{\"vocab\": \"" + bytes(10'000, 4).toHex() + "\"}\n"},
        };
        model.id = "fixture-model";
        model.displayName = "Fixture";
        model.huggingFaceRepo = "corvane/fixture";
        model.revision = "0123456789abcdef0123456789abcdef01234567";
        // The revision has to be set before this loop, because serve() builds the route from it.
        // The digests, the sizes and the total are all taken from the same bodies that are served,
        // so an untouched fixture installs without a mismatch.
        for (const auto& [name, body] : contents) {
            model.files.append(name);
            model.digests.insert(name, sha256(body).toUpper()); // pinned digests are compared lowercased
            model.fileSizes.insert(name, body.size());
            model.downloadSizeBytes += body.size();
            serve(name);
        }
        // The root is a temporary folder, so nothing outside it is written, and it is set before
        // the provisioner is handed the paths.
        paths.root = root.path();
        fetcher = std::make_shared<LoopbackFetcher>(server.base());
        provisioner = std::make_unique<LocalModelProvisioner>(paths, fetcher, options());
    }

    // Waits are recorded, never spent; the free space is what the test says.
    LocalModelProvisioner::Options options() {
        LocalModelProvisioner::Options o;
        // Notes the wait and finishes at once, so a case that waits 2, 4, 8 and 16 seconds takes
        // no real time.
        o.retry.wait = [this](std::chrono::milliseconds wait, std::stop_token) -> QCoro::Task<void> {
            waits.append(wait);
            co_return;
        };
        // Reads freeSpace when called, not when the options are made, so a test can change it
        // between two installs with the same provisioner.
        o.freeBytes = [this](const QString& folder) {
            freeSpaceAsked.append(folder);
            return freeSpace;
        };
        return o;
    }

    // The catalog pins nothing: the hub's main branch is at commitA, whose listing names every file.
    // `edit` changes the listing before it is served.
    void useHub(const std::function<void(QJsonArray&)>& edit = {}) {
        // With the revision empty the provisioner has to ask the hub which commit main stands for.
        // The total download size is left as it was, so progress is still a share of the real
        // total.
        model.revision.clear();
        // The keys stay and only the values are emptied, so the model still has an entry per file
        // that holds no digest.
        for (auto& digest : model.digests) {
            digest.clear();
        }
        model.fileSizes.clear();
        // Has to come before the files are served again: route() prefers this revision, and the
        // model's own is now empty.
        servedRevision = commitA;
        for (const auto& [name, body] : contents) {
            serve(name);
        }
        serveHub(commitA, edit);
    }
    // Sets two routes: the lookup that turns main into a commit, and the listing of that commit.
    // The files are not moved, so after a call with commitB they are still served at the old
    // revision.
    void serveHub(const QString& commit, const std::function<void(QJsonArray&)>& edit = {}) {
        server.setRoute(
            revisionRoute,
            {.body = QJsonDocument(QJsonObject{{"id", "corvane/fixture"}, {"sha", commit}}).toJson()});
        // The listing begins with a folder, which is no file of the model, so installs also show
        // that such entries do no harm.
        QJsonArray listing{QJsonObject{{"type", "directory"}, {"path", "docs"}, {"oid", "x"}, {"size", 0}}};
        for (const auto& [name, body] : contents) {
            QJsonObject entry{{"type", "file"}, {"path", name}, {"size", double(body.size())}};
            if (name.endsWith(".safetensors")) {
                // For a file in large file storage the outer oid is the blob id of a small
                // pointer, not of the contents. The SHA-256 to check against is the one inside
                // lfs; checking against the outer one would reject a correct download.
                entry["oid"] = gitBlobSha1("pointer file");
                entry["lfs"] =
                    QJsonObject{{"oid", sha256(body)}, {"size", double(body.size())}, {"pointerSize", 134}};
            } else {
                entry["oid"] = gitBlobSha1(body);
            }
            listing.append(entry);
        }
        // Runs when the listing is complete, so an edit can change or remove an entry as well as
        // add one.
        if (edit) {
            edit(listing);
        }
        server.setRoute("/api/models/corvane/fixture/tree/" + commit,
                        {.body = QJsonDocument(listing).toJson()});
    }
    static void editEntry(QJsonArray& listing, const QString& name,
                          const std::function<void(QJsonObject&)>& edit) {
        for (QJsonValueRef value : listing) {
            // toObject() gives a copy, so the edited entry has to be written back through the
            // reference or the listing would stay as it was.
            QJsonObject entry = value.toObject();
            if (entry["path"] == name) {
                edit(entry);
                value = entry;
            }
        }
    }
    // Adds the listings asked of commitA and commitB to the lookups of main.
    int apiRequests() const {
        int total = 0;
        for (const QString& commit : {QString(commitA), QString(commitB)}) {
            total += server.requests("/api/models/corvane/fixture/tree/" + commit);
        }
        return total + server.requests(revisionRoute);
    }

    // The repository name is fixed here and only the revision follows the fixture. A test that
    // swaps in another model has to spell out its own path.
    QString route(const QString& name) const {
        return QStringLiteral("/corvane/fixture/resolve/%1/%2")
            .arg(servedRevision.isEmpty() ? model.revision : servedRevision, name);
    }
    // Fills in the file's real contents for a 200 answer without a body, so a test names only what
    // is unusual, such as a cut or a redirect. An error status keeps the body it was given.
    // Serving a name again replaces its route, while the requests already counted remain.
    void serve(const QString& name, LoopbackHttpServer::Route route = {}) {
        if (route.body.isEmpty() && route.status == 200) {
            route.body = contents.at(name);
        }
        server.setRoute(this->route(name), std::move(route));
    }
    int fetches(const QString& name) const { return server.requests(route(name)); }
    // Gives one answer per request in the order of the list, and the last one repeats. A single
    // 503 is thus enough to refuse five attempts.
    void serveInTurn(const QString& name, QList<LoopbackHttpServer::Route> routes) {
        for (LoopbackHttpServer::Route& r : routes) {
            if (r.body.isEmpty() && (r.status == 200 || r.status == 206)) {
                r.body = contents.at(name);
            }
        }
        server.setRoutes(route(name), std::move(routes));
    }
    qint64 sizeOf(const QString& name) const { return contents.at(name).size(); }

    QString installed(const QString& name) const { return QDir(paths.directory(model)).filePath(name); }
    QString staged(const QString& name) const { return QDir(paths.stagingDirectory(model)).filePath(name); }
    // Hidden files are included, so that nothing left behind goes unseen. A folder that does not
    // exist gives an empty list too, so an empty result does not tell the two apart.
    QStringList stagedFiles() const {
        return QDir(paths.stagingDirectory(model)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A plain name plants a file as if it had been fetched whole; a name ending in ".download"
    // plants a partial copy to be resumed.
    void stage(const QString& name, const QByteArray& body) {
        QDir().mkpath(paths.stagingDirectory(model));
        QFile file(staged(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    // Runs the install to its end and lets its exceptions through. The progress object may be
    // null, but when given it must live until this returns.
    void install(std::stop_token stop = {}, Progress* progress = nullptr) {
        auto onProgress = [progress](double value) {
            if (progress) {
                progress->add(value);
            }
        };
        runTask(provisioner->install(model, onProgress, stop));
    }
    // The failure of an install that must fail with a CorvaneError.
    CorvaneError failedInstall() {
        // Only a CorvaneError is caught. A Cancelled or another exception passes on to the test.
        try {
            install();
        } catch (const CorvaneError& error) {
            return error;
        }
        ADD_FAILURE() << "install did not fail";
        // Reached only when the install succeeded. The test has already failed by then, and this
        // value merely gives the caller something to compare.
        return CorvaneError::malformedResponse();
    }

    static constexpr const char* revisionRoute = "/api/models/corvane/fixture/revision/main";

    // The map is sorted by name, so the model's file list matches a folder listing sorted by name,
    // and model.safetensors comes third. Tests that expect the first two files to be staged depend
    // on this order.
    std::map<QString, QByteArray> contents;
    QTemporaryDir root;
    CorvanePaths paths;
    LoopbackHttpServer server;
    LLMModel model;
    QString servedRevision; // the revision files are served at, when not the catalog's
    QList<std::chrono::milliseconds> waits;
    // 2^50 bytes, so lack of space plays no part unless a test lowers it.
    std::optional<qint64> freeSpace = qint64(1) << 50;
    QStringList freeSpaceAsked;
    std::shared_ptr<LoopbackFetcher> fetcher;
    // Declared last and so destroyed first: its options hold lambdas that use this fixture's
    // members.
    std::unique_ptr<LocalModelProvisioner> provisioner;
};

// The order at the end matters: the files must be in place before 1.0 is reported, because whoever
// sees that value may start using the model.
TEST_F(ModelProvisioning, FreshInstallVerifiesEveryFileAndReportsOneOnlyOnceInPlace) {
    // One file comes through a redirect, as hub files do.
    server.setRoute("/cdn/config.json", {.body = contents.at("config.json")});
    serve("config.json", {.redirectTo = "/cdn/config.json"});
    Progress progress;
    QList<bool> readyWhenReported;
    // Asks for the state from inside the callback, to record whether the model was ready at the
    // very moment of each report.
    auto onProgress = [&](double value) {
        progress.add(value);
        readyWhenReported.append(provisioner->state(model).isReady());
    };
    LogCapture log("org.corvane.Corvane.models");

    runTask(provisioner->install(model, onProgress, {}));

    EXPECT_TRUE(provisioner->state(model).isReady());
    // Compares the whole folder with the model's list, so a file too many fails as well as a
    // missing one.
    EXPECT_EQ(QDir(paths.directory(model)).entryList(QDir::Files, QDir::Name), model.files);
    for (const auto& [name, body] : contents) {
        QFile file(installed(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body) << name.toStdString();
        EXPECT_EQ(fetches(name), 1) << name.toStdString();
    }
    EXPECT_EQ(server.requests("/cdn/config.json"), 1);
    EXPECT_EQ(apiRequests(), 0); // everything pinned in the catalog
    EXPECT_FALSE(QFileInfo::exists(paths.stagingDirectory(model)));
    EXPECT_FALSE(QFileInfo::exists(paths.stagingDirectory(model) + ".download"));

    ASSERT_GE(progress.values.size(), 5);
    EXPECT_EQ(progress.values.last(), 1.0);
    EXPECT_TRUE(readyWhenReported.last());
    // Covers all reports but the last one: they stay at or below 0.99, come before the model is
    // ready and do not go backwards.
    for (qsizetype i = 0; i + 1 < progress.values.size(); ++i) {
        EXPECT_LE(progress.values[i], 0.99);
        EXPECT_FALSE(readyWhenReported[i]);
        if (i > 0) {
            EXPECT_GE(progress.values[i], progress.values[i - 1]);
        }
    }
    EXPECT_EQ(log.count("Downloading model.safetensors of fixture-model"), 1);
    EXPECT_EQ(log.count("Model fixture-model installed"), 1);
}

// A total of zero gives nothing to divide by. Progress then stays at its upper limit of 0.99 until
// the files are in place.
TEST_F(ModelProvisioning, ZeroDownloadSizeReportsAtMostPointNineNineUntilInPlace) {
    model.downloadSizeBytes = 0;
    Progress progress;
    install({}, &progress);
    ASSERT_FALSE(progress.values.isEmpty());
    // Takes the final 1.0 out of the list, so the loop below sees only the reports made before the
    // files were in place.
    EXPECT_EQ(progress.values.takeLast(), 1.0);
    for (double value : progress.values) {
        EXPECT_EQ(value, 0.99);
    }
}

TEST_F(ModelProvisioning, CancelledInstallResumesWithoutFetchingVerifiedFilesAgain) {
    // The two small files are 14 and 43 bytes long, so the third one starts at byte 57 of the
    // total.
    const qint64 beforeThird = sizeOf("chat_template.jinja") + sizeOf("config.json");
    // The server sends 100,000 bytes and then goes quiet with the connection open, so the transfer
    // cannot finish before the cancellation arrives.
    serve("model.safetensors", {.body = contents.at("model.safetensors"), .stallAfter = 100'000});
    std::stop_source cancel;
    Progress progress;
    auto onProgress = [&](double value) {
        progress.add(value);
        // Turns the share back into bytes. The extra byte absorbs rounding, so the stop is not
        // requested at exactly 57, when the third file has brought nothing yet.
        if (value * double(model.downloadSizeBytes) > double(beforeThird) + 1) {
            cancel.request_stop(); // bytes of the third file are arriving
        }
    };

    EXPECT_THROW(runTask(provisioner->install(model, onProgress, cancel.get_token())), Cancelled);
    // Verified files carry their final names, and the one that was cut keeps its ".download"
    // ending. The next install tells by this what is whole and what has to go on.
    EXPECT_EQ(stagedFiles(),
              (QStringList{"chat_template.jinja", "config.json", "model.safetensors.download"}));
    const qint64 kept = QFileInfo(staged("model.safetensors.download")).size();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 100'000);
    EXPECT_FALSE(provisioner->state(model).isReady());

    // Replaces the stalling route with a normal one. The server's history goes on, so both
    // requests for the file show up below.
    serve("model.safetensors");
    Progress resumed;
    install({}, &resumed);
    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(fetches("chat_template.jinja"), 1);
    EXPECT_EQ(fetches("config.json"), 1);
    EXPECT_EQ(server.ranges(route("model.safetensors")),
              (QList<QByteArray>{"", "Range: bytes=" + QByteArray::number(kept) + "-"}));
    // The resumed install starts from the share already staged, then from the partial copy.
    EXPECT_DOUBLE_EQ(resumed.values.at(1), double(beforeThird) / double(model.downloadSizeBytes));
    // This report follows those for the two whole files. With 90,000 bytes kept, for example, it
    // would be 90,057 divided by the total.
    EXPECT_DOUBLE_EQ(resumed.values.at(2), double(beforeThird + kept) / double(model.downloadSizeBytes));
    // A cancellation is not a passing failure: it ends the install without a wait or another
    // attempt.
    EXPECT_TRUE(waits.isEmpty());
}

// A stop requested beforehand must be noticed before the first request, not at the first bytes.
TEST_F(ModelProvisioning, CancellationBeforeStartFetchesNothing) {
    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_THROW(install(cancel.get_token()), Cancelled);
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(ModelProvisioning, DroppedConnectionResumesWithARangeAndVerifiesTheWhole) {
    // Dropped at half of the large file: the retry asks only for the rest. What was in flight when the
    // connection closed may be lost and fetched again, never what reached the disk.
    const qint64 size = sizeOf("model.safetensors");
    // The first answer closes the connection halfway. The second, left blank, serves the file and
    // honours the Range it is asked for.
    serveInTurn("model.safetensors", {{.dropAfter = size / 2}, {}});
    LogCapture log("org.corvane.Corvane.models");

    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    const QList<QByteArray> ranges = server.ranges(route("model.safetensors"));
    ASSERT_GE(ranges.size(), 2);
    EXPECT_EQ(ranges.first(), "");
    const std::optional<qint64> resumed = rangeStart(ranges.last());
    ASSERT_TRUE(resumed) << ranges.last().toStdString();
    EXPECT_GT(*resumed, 0);
    EXPECT_LE(*resumed, size / 2);
    // Counts what was written, not what was sent. Writing any byte range twice would push this
    // above the size of the model.
    EXPECT_EQ(fetcher->received, model.downloadSizeBytes); // every file's bytes reached the disk once
    // With a size of 300,000, a drop at 150,000 and a resume at 140,000, the server sends 150,000
    // and then 160,000, which is the size plus the 10,000 lost in flight. It can be more if the
    // network layer repeats a request by itself.
    EXPECT_GE(server.bodyBytesSent(route("model.safetensors")), size + (size / 2 - *resumed));
    // One interruption costs one wait of the first length. Requests repeated inside the network
    // layer do not pass through the retry policy and so leave no wait here.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{RetryPolicy().firstWait}));
    EXPECT_EQ(log.count("Download of model.safetensors interrupted"), 1);
    EXPECT_EQ(stagedFiles(), QStringList());
}

// Here the large file grows to a little over 16 MiB, so that bytes lost in flight are small beside
// the half already fetched.
TEST_F(ModelProvisioning, ResumeAfterAHalfDropOfAScaledLargeFileFetchesAlmostNothingTwice) {
    // The real weights are 5.1 GB; a drop at half of them re-fetched 2.6 GB before resuming existed.
    model.downloadSizeBytes -= sizeOf("model.safetensors");
    // The old size has to be taken off the total before this line, since sizeOf() reads the
    // contents that are replaced here. The digest, the size and the route have to be renewed after
    // it, or they would describe the old file.
    contents["model.safetensors"] = safetensors(16 << 20, 5);
    const qint64 size = sizeOf("model.safetensors");
    model.downloadSizeBytes += size;
    model.digests["model.safetensors"] = sha256(contents.at("model.safetensors"));
    model.fileSizes["model.safetensors"] = size;
    serveInTurn("model.safetensors", {{.dropAfter = size / 2}, {}});

    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    // Bytes that reached the disk twice, and bytes the server sent beyond the file's size (what was in flight
    // when the connection closed, and any request the network layer sent again on its own).
    const qint64 written = fetcher->received - model.downloadSizeBytes;
    const qint64 sent = server.bodyBytesSent(route("model.safetensors")) - size;
    // Stores the figure in the test report, where it can be compared between runs.
    RecordProperty("refetched_bytes", std::to_string(sent));
    std::printf("after a drop at 50 %% of a %lld-byte file: %lld bytes written twice, %lld sent twice\n",
                size, written, sent);
    EXPECT_EQ(written, 0);
    // Starting over after the drop would send half the file and then the whole, exceeding the size
    // by half of it. Staying below that shows the first half was put to use.
    EXPECT_LT(sent, size / 2);
}

TEST_F(ModelProvisioning, SilentTransferTimesOutAndResumesWithARange) {
    // The provisioner is given its fetcher when it is built, so a fetcher with a shorter timeout
    // needs a new provisioner as well.
    fetcher = std::make_shared<LoopbackFetcher>(server.base(), std::chrono::milliseconds(300));
    provisioner = std::make_unique<LocalModelProvisioner>(paths, fetcher, options());
    // The connection stays open but silent after 120,000 bytes. Only the 300 ms timeout can end
    // it, and that must count as an interruption to resume from, not as a final failure.
    serveInTurn("model.safetensors", {{.stallAfter = 120'000}, {}});

    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    const QList<QByteArray> ranges = server.ranges(route("model.safetensors"));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges.first(), "");
    EXPECT_GT(rangeStart(ranges.last()).value_or(0), 0);
    EXPECT_LE(rangeStart(ranges.last()).value_or(0), 120'000);
    EXPECT_EQ(waits.size(), 1);
}

TEST_F(ModelProvisioning, FailureKeepsVerifiedFilesAndThePartialCopyForTheNextInstall) {
    // The drop leaves a partial copy, and the 404 to the resumed request then ends the install. A
    // 404 is not tried again, yet it must not cost the bytes already on disk.
    serveInTurn("model.safetensors", {{.dropAfter = 50'000}, {.status = 404, .body = "gone"}});
    LogCapture log("org.corvane.Corvane.models");

    const CorvaneError error = failedInstall();
    EXPECT_EQ(error.reason(), "HTTP 404 for model.safetensors");
    EXPECT_EQ(stagedFiles(),
              (QStringList{"chat_template.jinja", "config.json", "model.safetensors.download"}));
    const qint64 kept = QFileInfo(staged("model.safetensors.download")).size();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 50'000);
    EXPECT_EQ(log.count("critical Install of fixture-model failed: modelDownloadFailed: "), 1);

    serve("model.safetensors");
    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(fetches("chat_template.jinja"), 1);
    EXPECT_EQ(fetches("config.json"), 1);
    // The next install asks for exactly the first byte that is missing.
    EXPECT_EQ(rangeStart(server.ranges(route("model.safetensors")).last()), kept);
}

// What a server may answer to a Range request; every answer but the exact rest starts the file over.
struct RangeAnswerCase {
    const char* title;
    // The status the server gives to a request with a Range; requests without one are answered
    // normally.
    int rangeStatus;
    bool asksAgainWhole; // a request without a Range follows the one with it
};

class RangeAnswer : public ModelProvisioning, public ::testing::WithParamInterface<RangeAnswerCase> {};

TEST_P(RangeAnswer, OtherThanTheExactRestStartsTheFileOver) {
    const RangeAnswerCase& c = GetParam();
    // The second route also answers whatever follows it. When the answer to the Range is of no
    // use, the next request, without a Range, gets the whole file from it.
    serveInTurn("model.safetensors", {{.dropAfter = 50'000}, {.rangeStatus = c.rangeStatus}});

    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    QFile file(installed("model.safetensors"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), contents.at("model.safetensors"));
    // (The network layer may itself send a request again when a connection closes early.)
    const QList<QByteArray> ranges = server.ranges(route("model.safetensors"));
    // Counting starts behind the first request with a Range. Requests before it may have been
    // repeated by the network layer and say nothing about how the answer was handled.
    const auto ranged =
        std::find_if(ranges.begin(), ranges.end(), [](const QByteArray& r) { return !r.isEmpty(); });
    ASSERT_NE(ranged, ranges.end());
    // A 200 already carries the whole file, so no further request is needed. After a 416 or a 206
    // for the wrong range there is nothing usable, and one request for the whole file has to
    // follow.
    EXPECT_EQ(std::count(ranged + 1, ranges.end(), QByteArray()), c.asksAgainWhole ? 1 : 0);
    EXPECT_EQ(std::count_if(ranged + 1, ranges.end(), [](const QByteArray& r) { return !r.isEmpty(); }), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeAnswer,
                         ::testing::Values(RangeAnswerCase{"WholeBody", 200, false},
                                           RangeAnswerCase{"NotSatisfiable", 416, true},
                                           RangeAnswerCase{"WrongRange", 206, true}),
                         [](const ::testing::TestParamInfo<RangeAnswerCase>& info) {
                             // GoogleTest makes this part of the test's name, so titles may hold
                             // only letters, digits and underscores, and must differ within the
                             // suite.
                             return std::string(info.param.title);
                         });

// Answers of a server to the config's request, and what the install makes of them.
struct RetryCase {
    const char* title;
    // Used in order by serveInTurn(), so the last answer stands for the requests after it too.
    QList<LoopbackHttpServer::Route> answers;
    // The waits expected between attempts. There is one more request than there are waits, since
    // the first attempt follows none.
    QList<int> waitsInSeconds;
    std::optional<QString> failure; // none: the install succeeds
};

class Retries : public ModelProvisioning, public ::testing::WithParamInterface<RetryCase> {};

// A 503 is tried again after 2, 4, 8 and 16 seconds, and the fifth refusal is final. A Retry-After
// of 7 takes the place of the first 2 seconds, while one of 3600 is too long to wait for and fails
// at once. A 403 is not tried again.
TEST_P(Retries, PassingServerFailuresAreTriedAgainWithGrowingWaits) {
    const RetryCase& c = GetParam();
    serveInTurn("config.json", c.answers);
    if (c.failure) {
        const CorvaneError error = failedInstall();
        EXPECT_EQ(error.reason(), *c.failure);
        EXPECT_EQ(error.downloadCause(), CorvaneError::DownloadCause::serverRefused);
    } else {
        install();
        EXPECT_TRUE(provisioner->state(model).isReady());
    }
    QList<std::chrono::milliseconds> expected;
    for (int seconds : c.waitsInSeconds) {
        expected.append(std::chrono::seconds(seconds));
    }
    // Compares the whole list, so a wait too many, one of the wrong length or one out of order
    // fails.
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(fetches("config.json"), c.waitsInSeconds.size() + 1);
}

// The default policy waits 2 s, then twice as long each time, five attempts in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Retries,
    ::testing::Values(
        RetryCase{"UnavailableThenServed", {{.status = 503, .body = "busy"}, {}}, {2}, std::nullopt},
        RetryCase{"TooManyRequestsWaitsAsAsked",
                  {{.status = 429, .body = "slow down", .retryAfter = "7"}, {}},
                  {7},
                  std::nullopt},
        RetryCase{"UnavailableEveryTime",
                  {{.status = 503, .body = "busy"}},
                  {2, 4, 8, 16},
                  "HTTP 503 for config.json"},
        RetryCase{"RetryAfterBeyondTheLongestWait",
                  {{.status = 429, .body = "no", .retryAfter = "3600"}},
                  {},
                  "HTTP 429 for config.json"},
        RetryCase{
            "ForbiddenIsNotTriedAgain", {{.status = 403, .body = "no"}, {}}, {}, "HTTP 403 for config.json"}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.title); });

TEST_F(ModelProvisioning, DroppedConnectionsThatBringBytesNeverRunOutOfAttempts) {
    // Every answer is cut after 40 kB: each attempt moves on, so the count of attempts starts again.
    serve("model.safetensors", {.body = contents.at("model.safetensors"), .dropAfter = 40'000});
    // The install needs more attempts than the default five. It succeeds only because an attempt
    // that added bytes does not use up the allowance.
    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    // 300 kB in pieces of at most 40 kB: at least eight answers, each followed by the first wait only.
    EXPECT_GE(fetches("model.safetensors"), 8);
    EXPECT_GE(waits.size(), 7);
    // Builds a list of equal waits as long as the recorded one. Had the wait doubled to 4 seconds
    // after some attempt, the lists would differ.
    EXPECT_EQ(waits, QList<std::chrono::milliseconds>(waits.size(), RetryPolicy().firstWait));
}

TEST_F(ModelProvisioning, NoConnectionIsTriedAgainThenNamedAsTheCause) {
    // A port nobody listens on.
    fetcher = std::make_shared<LoopbackFetcher>(QUrl("http://127.0.0.1:1"));
    // The provisioner from SetUp() still uses the old fetcher, so it is built again with this one.
    provisioner = std::make_unique<LocalModelProvisioner>(paths, fetcher, options());
    const CorvaneError error = failedInstall();
    EXPECT_EQ(error.downloadCause(), CorvaneError::DownloadCause::noConnection);
    // No attempt brings a byte, so the count runs out: five attempts have four waits between them.
    EXPECT_EQ(waits.size(), RetryPolicy().attempts - 1);
    EXPECT_EQ(
        error.advice(),
        QStringLiteral("Pas de connexion : vérifie ton accès à Internet, puis relance le téléchargement."));
}

TEST_F(ModelProvisioning, TooLittleFreeSpaceFailsBeforeTheFirstRequest) {
    // Two files staged and a third half fetched: only the rest counts, plus the margin.
    stage("chat_template.jinja", contents.at("chat_template.jinja"));
    stage("config.json", contents.at("config.json"));
    stage("model.safetensors.download", contents.at("model.safetensors").left(100'000));
    // What is left to fetch is the large file without the 100,000 bytes already there, plus the
    // untouched tokenizer. The two staged files cost nothing more.
    const qint64 remaining = sizeOf("model.safetensors") - 100'000 + sizeOf("tokenizer.json");
    // One byte below what is needed, to pin down the exact limit.
    freeSpace = remaining + LocalModelProvisioner::freeSpaceMargin - 1;

    const CorvaneError error = failedInstall();
    EXPECT_EQ(server.totalRequests(), 0);
    // Free space is asked for once, and for the staging folder, because that is where the
    // downloads are written.
    EXPECT_EQ(freeSpaceAsked, QStringList{paths.stagingDirectory(model)});
    EXPECT_EQ(error.downloadCause(), CorvaneError::DownloadCause::diskFull);
    EXPECT_EQ(error.reason(),
              QStringLiteral("not enough free space in %1: %2 bytes to fetch and %3 to spare, %4 free")
                  .arg(paths.stagingDirectory(model))
                  .arg(remaining)
                  .arg(LocalModelProvisioner::freeSpaceMargin)
                  .arg(*freeSpace));
    EXPECT_EQ(error.advice(),
              QStringLiteral("Espace disque insuffisant : libère de la place sur ton disque, puis "
                             "relance le téléchargement."));
    // Nothing staged is lost, and one byte more is enough.
    EXPECT_EQ(stagedFiles(),
              (QStringList{"chat_template.jinja", "config.json", "model.safetensors.download"}));
    // Now the free space equals the need plus the margin, which must be accepted: the limit itself
    // is enough.
    freeSpace = *freeSpace + 1;
    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    // The staged file passed its check and was used as it was.
    EXPECT_EQ(server.requests(route("chat_template.jinja")), 0);
}

TEST_F(ModelProvisioning, DiskFullWhileWritingNamesTheCause) {
    // Writes to the partial copy go to a device that is always full.
    QDir().mkpath(paths.stagingDirectory(model));
    // On Linux each write to /dev/full fails with "No space left on device". The link takes the
    // name of the partial copy, so the two small files are stored normally and the third meets the
    // full disk.
    ASSERT_TRUE(QFile::link("/dev/full", staged("model.safetensors.download")));

    const CorvaneError error = failedInstall();
    EXPECT_EQ(error.reason(), "cannot write model.safetensors.download: disk full (No space left on device)");
    EXPECT_EQ(error.downloadCause(), CorvaneError::DownloadCause::diskFull);
    // A full disk does not empty itself, so this failure is reported without another attempt.
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(ModelProvisioning, PinnedCatalogAsksTheHubNothingAndFetchesFromItsCommit) {
    // Replaces the fixture's model with the one from the real catalog. The fixture's routes belong
    // to another repository, so the first file gets a 404.
    model = LLMModelCatalog::main();
    const CorvaneError error = failedInstall(); // the loopback server holds none of its files
    EXPECT_EQ(error.reason(), "HTTP 404 for chat_template.jinja");
    // A single request shows that neither a lookup nor a listing came before the file, and that
    // the 404 ended the install.
    EXPECT_EQ(server.totalRequests(), 1);
    EXPECT_EQ(
        server.requests("/mlx-community/gemma-4-e4b-it-4bit/resolve/475b9088d29754a3379866cf5aeb6b41acd313c2/"
                        "chat_template.jinja"),
        1);
}

struct FailureCase {
    const char* title;
    // Runs after SetUp() and before the install, and may change the fixture's model as well as its
    // routes.
    std::function<void(ModelProvisioning&)> arrange;
    QString reason;
    // What the staging folder holds afterwards, sorted by name. Files verified before the failure
    // stay, and the failed one is gone along with its partial copy.
    QStringList stagedAfter;
    // Stays unknown for failures that are neither a refusal, a damaged file, a lack of space nor a
    // lost connection, such as an incomplete listing.
    CorvaneError::DownloadCause cause = CorvaneError::DownloadCause::unknown;
};

class ProvisioningFailure : public ModelProvisioning, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProvisioningFailure, CarriesItsTechnicalReasonAndDeletesOnlyTheFailedFile) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    LogCapture log("org.corvane.Corvane.models");

    const CorvaneError error = failedInstall();
    EXPECT_EQ(error.kind(), CorvaneError::Kind::modelDownloadFailed);
    EXPECT_EQ(error.reason(), c.reason);
    EXPECT_EQ(error.downloadCause(), c.cause);
    EXPECT_EQ(error.userMessage(), QStringLiteral("Le téléchargement du modèle a échoué."));
    EXPECT_EQ(log.count("critical Install of fixture-model failed: modelDownloadFailed: " + c.reason), 1);
    EXPECT_EQ(stagedFiles(), c.stagedAfter);
    // The files reach the install folder only once the whole set is verified, so a failed install
    // must not create it.
    EXPECT_FALSE(QFileInfo::exists(paths.directory(model)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProvisioningFailure,
    ::testing::Values(
        FailureCase{"NotFound",
                    [](ModelProvisioning& t) { t.serve("config.json", {.status = 404, .body = "gone"}); },
                    "HTTP 404 for config.json",
                    {"chat_template.jinja"},
                    CorvaneError::DownloadCause::serverRefused},
        FailureCase{"ServerError",
                    [](ModelProvisioning& t) { t.serve("tokenizer.json", {.status = 500, .body = "oops"}); },
                    "HTTP 500 for tokenizer.json",
                    {"chat_template.jinja", "config.json", "model.safetensors"},
                    CorvaneError::DownloadCause::serverRefused},
        FailureCase{"CorruptedBody",
                    [](ModelProvisioning& t) {
                        // Another seed at the same length, so the size check passes and only the
                        // digest can tell.
                        t.serve("model.safetensors", {.body = bytes(t.sizeOf("model.safetensors"), 99)});
                    },
                    "digest mismatch for model.safetensors",
                    {"chat_template.jinja", "config.json"},
                    CorvaneError::DownloadCause::corrupted},
        FailureCase{"LongerBody",
                    [](ModelProvisioning& t) {
                        // One byte more than the pinned size, which is reported as a wrong size
                        // and not as a wrong digest.
                        t.serve("model.safetensors", {.body = t.contents.at("model.safetensors") + "x"});
                    },
                    "size mismatch for model.safetensors",
                    {"chat_template.jinja", "config.json"},
                    CorvaneError::DownloadCause::corrupted},
        FailureCase{"DigestMissing",
                    [](ModelProvisioning& t) {
                        t.model.revision = commitA; // the listing of this commit lacks it too
                        t.servedRevision = commitA;
                        // One missing digest is enough to make the provisioner consult the
                        // listing. Since that lacks it too, the install stops before the first
                        // file and the staging folder stays empty.
                        t.model.digests.remove("model.safetensors");
                        t.serveHub(commitA, [](QJsonArray& listing) {
                            ModelProvisioning::editEntry(listing, "model.safetensors",
                                                         [](QJsonObject& entry) {
                                                             entry.remove("lfs");
                                                             entry.remove("oid");
                                                         });
                        });
                    },
                    "no digest listed for model.safetensors",
                    {}},
        FailureCase{"HubWrongSha256",
                    [](ModelProvisioning& t) {
                        t.useHub([](QJsonArray& listing) {
                            ModelProvisioning::editEntry(listing, "model.safetensors",
                                                         [](QJsonObject& entry) {
                                                             // The nested object is a copy as well, so it has to
                                                             // be put back into the entry after the change.
                                                             QJsonObject lfs = entry["lfs"].toObject();
                                                             lfs["oid"] = sha256("other");
                                                             entry["lfs"] = lfs;
                                                         });
                        });
                    },
                    "digest mismatch for model.safetensors",
                    {LocalModelProvisioner::pinFileName, "chat_template.jinja", "config.json"},
                    CorvaneError::DownloadCause::corrupted},
        FailureCase{"HubWrongBlobSha1",
                    [](ModelProvisioning& t) {
                        t.useHub([](QJsonArray& listing) {
                            ModelProvisioning::editEntry(listing, "config.json", [](QJsonObject& entry) {
                                // A file outside large file storage is checked by its git blob id,
                                // so here the outer oid is the one that counts.
                                entry["oid"] = gitBlobSha1("other");
                            });
                        });
                    },
                    "digest mismatch for config.json",
                    {LocalModelProvisioner::pinFileName, "chat_template.jinja"},
                    CorvaneError::DownloadCause::corrupted},
        FailureCase{
            "HubWrongSize",
            [](ModelProvisioning& t) {
                t.useHub([](QJsonArray& listing) {
                    ModelProvisioning::editEntry(listing, "tokenizer.json", [](QJsonObject& entry) {
                        // The listing promises one byte more than the server sends. The three
                        // files before it are verified and stay, together with the pin.
                        entry["size"] = entry["size"].toDouble() + 1;
                    });
                });
            },
            "size mismatch for tokenizer.json",
            {LocalModelProvisioner::pinFileName, "chat_template.jinja", "config.json", "model.safetensors"},
            CorvaneError::DownloadCause::corrupted},
        FailureCase{"HubListingLacksAFile",
                    [](ModelProvisioning& t) {
                        t.useHub([](QJsonArray& listing) {
                            for (qsizetype i = 0; i < listing.size(); ++i) {
                                if (listing[i].toObject()["path"] == "config.json") {
                                    // After a removal the loop steps over the entry that moved
                                    // into this place. That does no harm, as the name occurs only
                                    // once.
                                    listing.removeAt(i);
                                }
                            }
                        });
                    },
                    QStringLiteral("config.json is missing from the hub listing of ") + commitA,
                    {}},
        FailureCase{"HubRevisionError",
                    [](ModelProvisioning& t) {
                        t.useHub();
                        // Has to follow useHub(), which sets this same route to a good answer.
                        t.server.setRoute(t.revisionRoute, {.status = 500, .body = "busy"});
                    },
                    "hub revision lookup failed: HTTP 500 for main",
                    {},
                    CorvaneError::DownloadCause::serverRefused},
        FailureCase{"HubRevisionMalformed",
                    [](ModelProvisioning& t) {
                        t.useHub();
                        // The sha must look like a commit id. Other text is reported as a
                        // malformed answer and leaves nothing staged.
                        t.server.setRoute(t.revisionRoute, {.body = R"({"sha": "../../../etc"})"});
                    },
                    "hub revision lookup failed: malformed answer for main",
                    {}},
        FailureCase{"HubListingError",
                    [](ModelProvisioning& t) {
                        t.useHub();
                        // The lookup succeeds and the listing fails. The empty staging folder
                        // expected here shows that the pin is not written before the listing has
                        // been read.
                        t.server.setRoute(QStringLiteral("/api/models/corvane/fixture/tree/") + commitA,
                                          {.status = 404, .body = "no"});
                    },
                    QStringLiteral("hub file listing failed: HTTP 404 for ") + commitA,
                    {},
                    CorvaneError::DownloadCause::serverRefused}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.title); });

TEST_F(ModelProvisioning, StagedFilesAreCheckedAndOnlyWrongOnesFetched) {
    for (const auto& [name, body] : contents) {
        // Stages the files under their final names, as an earlier install would leave them, with
        // one of them damaged.
        stage(name, name == "config.json" ? QByteArray("damaged") : body);
    }
    Progress progress;
    install({}, &progress);

    EXPECT_TRUE(provisioner->state(model).isReady());
    // The three good files are accepted from disk, so the damaged one causes the only request.
    EXPECT_EQ(server.totalRequests(), 1);
    EXPECT_EQ(fetches("config.json"), 1);
    const double total = double(model.downloadSizeBytes);
    // The first report comes from a file found on disk: 14 bytes of the total, before anything is
    // fetched.
    EXPECT_DOUBLE_EQ(progress.values.first(), double(sizeOf("chat_template.jinja")) / total);
    EXPECT_EQ(progress.values.last(), 1.0);
}

TEST_F(ModelProvisioning, ReinstallReplacesTheOldInstallWholly) {
    install();
    QFile damaged(installed("config.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("damaged");
    // Closing writes out the buffer, so the damage is really on disk when the second install
    // begins.
    damaged.close();
    QFile stray(installed("stray.bin"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    // Both the damaged file and the stray one must go. Replacing files one by one would repair the
    // first but leave the second.
    install();
    EXPECT_EQ(QDir(paths.directory(model)).entryList(QDir::Files, QDir::Name), model.files);
    // The fixture pins its digests in upper case while FileDigest gives lower case.
    EXPECT_EQ(FileDigest::sha256Hex(installed("config.json")), model.digests["config.json"].toLower());
    EXPECT_EQ(QDir(paths.modelsDirectory() + "/.staging").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

TEST_F(ModelProvisioning, SecondInstallOfTheSameModelIsRefusedWhileOneRuns) {
    // The server stops after two bytes of the first file, which keeps the first install running
    // for as long as the test needs it.
    serve("chat_template.jinja", {.body = contents.at("chat_template.jinja"), .stallAfter = 2});
    std::stop_source cancel;
    // A QCoro task starts at the call and runs to its first suspension, so this install is already
    // under way when the next one is tried. The empty progress callback must be accepted too.
    QCoro::Task<void> first = provisioner->install(model, {}, cancel.get_token());

    const CorvaneError refused = failedInstall();
    EXPECT_EQ(refused.reason(), "an install of fixture-model is already running");

    cancel.request_stop();
    // Drives the first install to its end. Only then is the model free for another one, which the
    // install below confirms: cancelling must release it as success would.
    EXPECT_THROW(runTask(std::move(first)), Cancelled);
    serve("chat_template.jinja");
    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
}

TEST_F(ModelProvisioning, StateCountsWholeFilesOnlySoAHandCopiedModelIsReady) {
    EXPECT_EQ(provisioner->state(model), ModelInstallState::notInstalled());
    // Removing a model that is not there does nothing and is not an error.
    EXPECT_NO_THROW(provisioner->remove(model));
    auto copyByHand = [this] {
        // Clears the folder first, so that one damage does not leak into the next case, such as a
        // folder standing where config.json belongs.
        QDir(paths.directory(model)).removeRecursively();
        for (const auto& [name, body] : contents) {
            writeFile(installed(name), body);
        }
    };
    copyByHand();
    EXPECT_EQ(provisioner->state(model), ModelInstallState::ready());
    writeFile(installed("config.json"), "{}"); // other contents, still whole: digests play no part
    EXPECT_EQ(provisioner->state(model), ModelInstallState::ready());

    // What a power cut or an interrupted copy leaves behind.
    const QByteArray weights = contents.at("model.safetensors");
    const QByteArray tokenizer = contents.at("tokenizer.json");
    // Each entry breaks one file of an otherwise whole copy. The zeroed weights keep their exact
    // size, so comparing sizes alone would not catch them.
    const std::vector<std::pair<QString, std::function<void()>>> damages = {
        {"weights cut by one byte", [&] { writeFile(installed("model.safetensors"), weights.chopped(1)); }},
        {"weights header only", [&] { writeFile(installed("model.safetensors"), weights.left(40)); }},
        {"weights emptied", [&] { writeFile(installed("model.safetensors"), {}); }},
        {"weights zeroed", [&] { writeFile(installed("model.safetensors"), QByteArray(weights.size(), 0)); }},
        {"tokenizer cut in half", [&] { writeFile(installed("tokenizer.json"), tokenizer.left(5'000)); }},
        {"config emptied", [&] { writeFile(installed("config.json"), {}); }},
        {"template emptied", [&] { writeFile(installed("chat_template.jinja"), {}); }},
        {"tokenizer missing", [&] { QFile::remove(installed("tokenizer.json")); }},
        {"config is a folder",
         [&] {
             // The file has to go first, because a folder cannot be made under a name that is
             // taken.
             QFile::remove(installed("config.json"));
             QDir().mkpath(installed("config.json"));
         }},
    };
    for (const auto& [title, damage] : damages) {
        copyByHand();
        damage();
        EXPECT_EQ(provisioner->state(model), ModelInstallState::notInstalled()) << title.toStdString();
    }
    // A file found whole before is checked again once it has changed.
    copyByHand();
    // Asked once while the copy is whole, so that a remembered answer would exist and could
    // wrongly be reused after the change below.
    ASSERT_EQ(provisioner->state(model), ModelInstallState::ready());
    writeFile(installed("model.safetensors"), weights.chopped(1));
    EXPECT_EQ(provisioner->state(model), ModelInstallState::notInstalled());

    copyByHand();
    stage("config.json", contents.at("config.json"));
    provisioner->remove(model);
    EXPECT_FALSE(QFileInfo::exists(paths.directory(model)));
    // remove() deletes the installed files but leaves the staging folder, so a download already
    // begun can still go on.
    EXPECT_EQ(stagedFiles(), QStringList{"config.json"});

    LLMModel empty = model;
    empty.files.clear();
    // With no files listed, none can be missing, yet such a model must not count as ready.
    EXPECT_EQ(provisioner->state(empty), ModelInstallState::notInstalled());
}

TEST_F(ModelProvisioning, HubInstallPinsTheCommitBeforeTheFirstFileAndVerifiesEachFile) {
    useHub();
    QList<std::optional<ModelPin>> pinsSeenByFetches;
    fetcher->beforeFetch = [&](const QUrl& url) {
        // Looks only at fetches of the model's files. Lookups and listings have other paths, and
        // the pin cannot exist before they are answered.
        if (url.path().contains("/resolve/")) {
            QFile pin(QDir(paths.stagingDirectory(model)).filePath(LocalModelProvisioner::pinFileName));
            // A missing pin is recorded as empty, so a fetch that ran ahead of the pin would show
            // up in the checks below.
            pinsSeenByFetches.append(pin.open(QIODevice::ReadOnly) ? ModelPin::fromJson(pin.readAll())
                                                                   : std::nullopt);
        }
    };

    install();

    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(server.requests(revisionRoute), 1);
    EXPECT_EQ(server.requests(QStringLiteral("/api/models/corvane/fixture/tree/") + commitA), 1);
    for (const auto& [name, body] : contents) {
        EXPECT_EQ(fetches(name), 1) << name.toStdString(); // at the resolved commit, never at "main"
        QFile file(installed(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body) << name.toStdString();
    }
    // One record for each of the four files, since each was fetched once.
    ASSERT_EQ(pinsSeenByFetches.size(), 4);
    const std::optional<ModelPin> pin = pinsSeenByFetches.first();
    ASSERT_TRUE(pin.has_value());
    EXPECT_EQ(pin->revision, commitA);
    // The weights are pinned with the SHA-256 from their lfs entry and the config below with its
    // git blob id, so the kind of digest has to be stored beside its value.
    EXPECT_EQ(pin->files.value("model.safetensors"),
              (ExpectedFile{ExpectedFile::Digest::sha256, sha256(contents.at("model.safetensors")),
                            contents.at("model.safetensors").size()}));
    EXPECT_EQ(pin->files.value("config.json"),
              (ExpectedFile{ExpectedFile::Digest::gitBlobSha1, gitBlobSha1(contents.at("config.json")),
                            contents.at("config.json").size()}));
    for (const std::optional<ModelPin>& seen : pinsSeenByFetches) {
        // The pin is the same at each fetch: it is written once and does not change while files
        // arrive.
        EXPECT_EQ(seen, pin);
    }
    // The install folder holds the model's files and nothing else.
    EXPECT_EQ(QDir(paths.directory(model)).entryList(QDir::Files | QDir::Hidden, QDir::Name), model.files);
    EXPECT_FALSE(QFileInfo::exists(paths.stagingDirectory(model)));
}

TEST_F(ModelProvisioning, ResumedHubInstallKeepsItsCommitWhenTheBranchHasMoved) {
    useHub();
    // Stops the first install partway, with the pin, two verified files and a partial copy left in
    // staging.
    serveInTurn("model.safetensors", {{.dropAfter = 50'000}, {.status = 404, .body = "gone"}});
    const CorvaneError error = failedInstall();
    EXPECT_TRUE(error.reason()->contains("model.safetensors")) << error.reason()->toStdString();
    EXPECT_EQ(stagedFiles(), (QStringList{LocalModelProvisioner::pinFileName, "chat_template.jinja",
                                          "config.json", "model.safetensors.download"}));

    // main now points at another commit, whose files are not served.
    serveHub(commitB);
    // Serves at commitA still, because serveHub() moved only what main points to. An install that
    // followed the branch would ask for files at commitB and find none.
    serve("model.safetensors");
    install();

    EXPECT_TRUE(provisioner->state(model).isReady());
    // The one lookup is from the first install. The second took its commit from the staged pin,
    // since mixing files of two commits would give a model that never existed.
    EXPECT_EQ(server.requests(revisionRoute), 1);
    EXPECT_EQ(server.requests(QStringLiteral("/api/models/corvane/fixture/tree/") + commitB), 0);
    EXPECT_EQ(fetches("chat_template.jinja"), 1);
    EXPECT_EQ(fetches("config.json"), 1);
    // The dropped file goes on from its partial copy, at the pinned commit.
    EXPECT_GT(rangeStart(server.ranges(route("model.safetensors")).last()).value_or(0), 0);
}

TEST_F(ModelProvisioning, StagedPinThatNamesNoCommitIsReplacedByTheHubs) {
    useHub();
    ModelPin branch;
    // A branch name can point elsewhere tomorrow, so it cannot serve as a pin, even though the
    // entries below are complete and correct.
    branch.revision = "main";
    for (const auto& [name, body] : contents) {
        branch.files.insert(name, {ExpectedFile::Digest::sha256, sha256(body), body.size()});
    }
    stage(LocalModelProvisioner::pinFileName, branch.toJson());

    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(server.requests(revisionRoute), 1);
    // Shows that the staged pin was not followed, not even for a single file.
    EXPECT_EQ(server.requests("/corvane/fixture/resolve/main/config.json"), 0);
    EXPECT_EQ(fetches("config.json"), 1); // at commitA
}

TEST_F(ModelProvisioning, PinnedRevisionIsListedWithoutLookupAndCatalogDigestsWin) {
    // The listing is wrong about config.json, which the catalog pins.
    useHub([](QJsonArray& listing) {
        // A wrong blob id for config.json: if the listing were believed, the install would fail
        // with a digest mismatch.
        editEntry(listing, "config.json", [](QJsonObject& entry) { entry["oid"] = gitBlobSha1("other"); });
    });
    // Set after useHub(), which clears both the revision and the digests. The other files keep
    // empty digests, so the listing is still needed for them.
    model.revision = commitA;
    model.digests["config.json"] = sha256(contents.at("config.json"));

    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    // The catalog already names a commit, so there is no branch to look up.
    EXPECT_EQ(server.requests(revisionRoute), 0);
    EXPECT_EQ(server.requests(QStringLiteral("/api/models/corvane/fixture/tree/") + commitA), 1);
}

TEST_F(ModelProvisioning, CatalogModelShowsTheHubInstallFromStartToReady) {
    useHub();
    // The catalog model shares ownership of the provisioner, so it is moved out of the fixture,
    // whose own pointer is null from here on.
    std::shared_ptr<LocalModelProvisioner> shared = std::move(provisioner);
    auto catalog = ModelCatalogModel::create(shared, model);
    QList<ModelInstallState> shown;
    // Connected before the install starts, so that the first change, to downloading at zero, is
    // caught.
    QObject::connect(catalog.get(), &ModelCatalogModel::stateChanged,
                     [&] { shown.append(catalog->state()); });
    int installed = 0;
    catalog->setOnInstalled([&] { ++installed; });

    catalog->startInstall();
    const QDeadlineTimer deadline(30'000);
    // The install moves forward only while events are processed. Each round waits at most 50 ms,
    // and after 30 seconds the loop gives up, so a hanging install fails the checks below instead
    // of blocking the run.
    while (catalog->hasInstallTask() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    EXPECT_TRUE(catalog->isReady());
    EXPECT_EQ(catalog->errorMessage(), std::nullopt);
    EXPECT_EQ(installed, 1);
    ASSERT_GE(shown.size(), 3); // downloading(0), at least one report, ready
    EXPECT_EQ(shown.first(), ModelInstallState::downloading(0));
    EXPECT_EQ(shown.last(), ModelInstallState::ready());
    // Between the first and the last state the fraction must rise strictly, so a report that
    // changes nothing must not be shown again.
    for (qsizetype i = 1; i + 1 < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].kind == ModelInstallState::Kind::downloading);
        EXPECT_GT(shown[i].fraction, shown[i - 1].fraction);
    }
}

TEST(NetworkFileFetcher, RefusesPlainHttpOutsideTests) {
    QTemporaryDir folder;
    // Built with default options, unlike the fixture's fetcher, so plain HTTP is not allowed.
    NetworkFileFetcher fetcher;
    const auto file = DownloadFile::open(folder.filePath("out"), 10, ExpectedFile::Digest::sha256);
    try {
        runTask(fetcher.fetch(QUrl("http://127.0.0.1:1/config.json"), *file, {}, {}));
        FAIL() << "plain http accepted";
    } catch (const CorvaneError& error) {
        // The refusal names the scheme and the file. A failed connection to that port would give
        // another reason, so this shows that the address itself was rejected.
        EXPECT_EQ(error.reason(), "refused http address for config.json");
    }
    EXPECT_EQ(file->size(), 0);
}

TEST(NetworkFileFetcher, ReadsContentRangeAndRetryAfter) {
    EXPECT_EQ(ContentRange::parse("bytes 100-999/1000")->first, 100);
    EXPECT_EQ(ContentRange::parse("bytes 100-999/1000")->size, 1000);
    // Positions count from zero, so in 1000 bytes the last one is 999 and "100-1000/1000" reaches
    // too far. The others lack a size or a range, run backwards, use another unit or are no range
    // at all; each gives no value instead of a guess.
    for (const char* bad : {"bytes 100-999/*", "bytes */1000", "bytes 100-1000/1000", "bytes 9-8/10",
                            "items 1-2/3", "bytes -1-2/3", ""}) {
        EXPECT_EQ(ContentRange::parse(bad), std::nullopt) << bad;
    }
    // A fixed present moment, so that the dates below turn into exact waits: 01:00:30 is 30
    // seconds ahead.
    const QDateTime now = QDateTime::fromString("Mon, 28 Dec 2026 01:00:00 +0000", Qt::RFC2822Date);
    ASSERT_TRUE(now.isValid());
    EXPECT_EQ(parseRetryAfter("120", now), std::chrono::seconds(120));
    EXPECT_EQ(parseRetryAfter(" 0 ", now), std::chrono::seconds(0));
    EXPECT_EQ(parseRetryAfter("Mon, 28 Dec 2026 01:00:30 GMT", now), std::chrono::seconds(30));
    // A date already past means no wait, which differs from an unreadable value: that gives
    // nothing and leaves the wait to the caller.
    EXPECT_EQ(parseRetryAfter("Mon, 28 Dec 2026 00:59:00 GMT", now), std::chrono::seconds(0));
    EXPECT_EQ(parseRetryAfter("-5", now), std::nullopt);
    EXPECT_EQ(parseRetryAfter("soon", now), std::nullopt);
}

TEST(DownloadFile, ResumesADigestFromTheBytesOnDiskAndStartsOverWhatCannotBeResumed) {
    QTemporaryDir folder;
    // Two blocks of 1 MiB and 77 bytes, with a first part of 1 MiB and 5 bytes on disk, so neither
    // the resume point nor the end falls on a block boundary.
    const QByteArray data = bytes((2 << 20) + 77, 11);
    const QString path = folder.filePath("weights.download");
    writeFile(path, data.left((1 << 20) + 5));
    {
        // The digest has to cover the bytes already on disk, not only those appended. Without
        // hashing the first part on opening, the comparison below would fail.
        const auto file = DownloadFile::open(path, data.size(), ExpectedFile::Digest::sha256);
        EXPECT_TRUE(file->canResume());
        file->append(data.mid(file->size()));
        EXPECT_EQ(file->digestHex(), sha256(data));
    }
    // Reads the file again after the writer has closed, to check what is on disk and not only what
    // was hashed along the way.
    EXPECT_EQ(FileDigest::sha256Hex(path), sha256(data));
    // A git blob id needs the size up front.
    writeFile(path, data.left(10));
    // Opens and closes the partial copy without adding to it. Its ten bytes must survive, since
    // the next block resumes from them.
    EXPECT_EQ(DownloadFile::open(path, data.size(), ExpectedFile::Digest::gitBlobSha1)->size(), 10);
    {
        const auto file = DownloadFile::open(path, data.size(), ExpectedFile::Digest::gitBlobSha1);
        file->append(data.mid(10));
        EXPECT_EQ(file->digestHex(), gitBlobSha1(data));
    }
    // The size is hashed ahead of the contents, so without one there can be no blob id, and no
    // value is returned rather than a wrong one.
    EXPECT_EQ(DownloadFile::open(path, std::nullopt, ExpectedFile::Digest::gitBlobSha1)->digestHex(),
              std::nullopt);
    // More blocks than the hashing may fall behind by: each waits its turn, and none is lost.
    {
        // Three times the backlog and an odd rest, so appending must at some point wait for the
        // hashing to catch up. Losing or swapping a block would change the digest.
        const QByteArray big = bytes(3 * DownloadFile::hashBacklog + 12345, 12);
        const auto file = DownloadFile::open(path, big.size(), ExpectedFile::Digest::sha256);
        for (qsizetype at = 0; at < big.size(); at += 1 << 20) {
            file->append(big.mid(at, 1 << 20));
        }
        EXPECT_EQ(file->digestHex(), sha256(big));
    }
    // As large as the file it should become, or of unknown size: nothing to go on from.
    for (const std::optional<qint64> expected : {std::optional<qint64>(10), std::optional<qint64>()}) {
        // Written anew for each case, because opening it in the previous round emptied it.
        writeFile(path, data.left(10));
        const auto file = DownloadFile::open(path, expected, ExpectedFile::Digest::sha256);
        EXPECT_EQ(file->size(), 0);
        EXPECT_FALSE(file->canResume());
        // Starting over must cut the file on disk too. Old bytes left there would end up behind or
        // between the new ones.
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(file->digestHex(), sha256({}));
    }
    std::stop_source cancel;
    cancel.request_stop();
    writeFile(path, data.left(100));
    // Opening a partial copy reads it in order to hash it, which takes long for large files, so
    // the stop must be honoured here already.
    EXPECT_THROW(DownloadFile::open(path, data.size(), ExpectedFile::Digest::sha256, cancel.get_token()),
                 Cancelled);
}

TEST(RetryPolicy, RealWaitEndsAtOnceWhenStopped) {
    // Each would take ten minutes if the stop were missed: one requested before, one while waiting.
    std::stop_source before;
    before.request_stop();
    // Returns normally when stopped and does not throw, so the caller has to look at the token
    // itself.
    runTask(RetryPolicy::sleep(std::chrono::minutes(10), before.get_token()));
    std::stop_source during;
    // The timer fires only once runTask() processes events, which puts the stop inside the wait
    // and not before it.
    QTimer::singleShot(10, [&during] { during.request_stop(); });
    runTask(RetryPolicy::sleep(std::chrono::minutes(10), during.get_token()));
}

TEST(FileDigest, HashesInBlocksAndStopsWhenCancelled) {
    QTemporaryDir folder;
    const QByteArray data = bytes((3 << 20) + 5, 7); // several 1 MiB blocks and a short one
    QFile file(folder.filePath("data"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    // Compares block by block hashing with a digest made over the data in one go.
    EXPECT_EQ(FileDigest::sha256Hex(file.fileName()), sha256(data));
    QFile abc(folder.filePath("abc"));
    ASSERT_TRUE(abc.open(QIODevice::WriteOnly));
    abc.write("abc");
    abc.close();
    // A published value for "abc", written out so that the check does not rest on the test's own
    // helper.
    EXPECT_EQ(FileDigest::sha256Hex(abc.fileName()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // git's blob ids ("git hash-object"): of "abc", of an empty file, and of a file of several blocks.
    EXPECT_EQ(FileDigest::gitBlobSha1Hex(abc.fileName()), "f2ba8f84ab5c1bce84a7b441cb1959cfc7093b7f");
    QFile empty(folder.filePath("empty"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty file has a blob id too, because the header is hashed even when nothing follows it.
    EXPECT_EQ(FileDigest::gitBlobSha1Hex(empty.fileName()), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
    EXPECT_EQ(FileDigest::gitBlobSha1Hex(file.fileName()), gitBlobSha1(data));

    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_THROW(FileDigest::sha256Hex(file.fileName(), cancel.get_token()), Cancelled);
    EXPECT_THROW(FileDigest::gitBlobSha1Hex(file.fileName(), cancel.get_token()), Cancelled);
    // A file that cannot be read is an error. Returning the digest of nothing would look like a
    // valid result.
    EXPECT_THROW(FileDigest::sha256Hex(folder.filePath("missing")), CorvaneError);
}

} // namespace
