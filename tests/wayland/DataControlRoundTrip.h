#pragma once

#include "access/DataControlClipboard.h"
#include "access/SystemClipboard.h"
#include "access/desktop/FieldApp.h"

#include <QProcess>
#include <QSet>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace corvane::test {

// What another application reads, through wl-clipboard's own connection. The events keep running meanwhile:
// this process serves what it copied.
inline std::optional<QByteArray> pasted(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("wl-paste"), arguments);
    if (!processUntil([&] { return process.state() == QProcess::NotRunning; })) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Another application's clipboard: a connection of its own on a thread of its own, so that each side can
// answer while the other one waits for what it reads.
class OtherApplication {
public:
    OtherApplication() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        m_isOpen = call([this] {
            m_clipboard = DataControlClipboard::open();
            return m_clipboard != nullptr;
        });
    }
    ~OtherApplication() {
        call([this] {
            m_clipboard.reset();
            m_context.moveToThread(QCoreApplication::instance()->thread());
            return true;
        });
        m_thread.quit();
        m_thread.wait();
    }
    bool isOpen() const { return m_isOpen; }
    ClipboardAccess& clipboard() { return *m_clipboard; }

    // Runs `f` on the application's thread while this one keeps serving its own clipboard.
    template <typename F> auto call(F f) -> decltype(f()) {
        std::optional<decltype(f())> result;
        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(&m_context, [&] {
            result = f();
            done = true;
        });
        processUntil([&] { return done.load(); });
        return *result;
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<DataControlClipboard> m_clipboard; // used on m_thread only
    bool m_isOpen = false;
};

inline QSet<QString> pastedTypes() {
    QSet<QString> types;
    for (const QByteArray& line : pasted({QStringLiteral("--list-types")}).value_or(QByteArray()).split('\n'))
        if (!line.isEmpty())
            types.insert(QString::fromUtf8(line));
    return types;
}

// The Wayland clipboard through data-control, on the compositor of the suite (KWin, sway): what another
// client copied is read whole, format by format; what Corvane puts there is served to other clients (wl-paste
// here), a transient result with the mark clipboard managers skip; and a snapshot is given back with every
// format it held.
inline void expectEveryFormatReadAndGivenBack() {
    auto clipboard = DataControlClipboard::open();
    OtherApplication other;
    ASSERT_TRUE(clipboard && other.isOpen());

    // Larger than a pipe holds at once, with NULs: written and read in several turns.
    QByteArray image(300 * 1024, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    const QMap<QString, QByteArray> copied{{QStringLiteral("text/plain;charset=utf-8"), "le monde"},
                                           {QStringLiteral("text/html"), "<b>le monde</b>"},
                                           {QStringLiteral("image/png"), image}};
    const qint64 before = clipboard->changeCount();
    other.call([&] {
        other.clipboard().restore(ClipboardSnapshot{{copied}});
        return true;
    });
    ASSERT_TRUE(processUntil([&] { return clipboard->changeCount() != before; }));
    EXPECT_EQ(clipboard->string(), QStringLiteral("le monde"));
    const ClipboardSnapshot kept = clipboard->snapshot();
    ASSERT_EQ(kept.items.size(), 1);
    EXPECT_EQ(kept.items.first(), copied);

    // A result put there for a paste: the others read it, and see the mark.
    clipboard->setTransientString(QStringLiteral("le pays 😀"));
    EXPECT_EQ(pasted({QStringLiteral("--no-newline")}), QStringLiteral("le pays 😀").toUtf8());
    EXPECT_EQ(pasted({QStringLiteral("--type"), SystemClipboard::concealedHintFormat()}), "secret");
    EXPECT_EQ(other.call([&] { return other.clipboard().string(); }), QStringLiteral("le pays 😀"));

    // Given back: every format, and no mark.
    clipboard->restore(kept);
    EXPECT_EQ(pastedTypes(), QSet<QString>(copied.keyBegin(), copied.keyEnd()));
    EXPECT_EQ(pasted({QStringLiteral("--type"), QStringLiteral("image/png")}), image);
    EXPECT_EQ(other.call([&] { return other.clipboard().snapshot(); }), kept);

    // An empty clipboard given back is empty.
    clipboard->restore({});
    EXPECT_EQ(other.call([&] { return other.clipboard().string(); }), std::nullopt);
}

} // namespace corvane::test
