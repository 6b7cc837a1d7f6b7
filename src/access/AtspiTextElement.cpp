#include "access/AtspiTextElement.h"

#include "kit/app/Log.h"
#include "kit/text/TextRules.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <atspi/atspi-constants.h>
#include <thread>

namespace corvane {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString editableInterface = QStringLiteral("org.a11y.atspi.EditableText");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
constexpr uint screenCoordinates = 0;
constexpr uint windowCoordinates = 1;

constexpr int selectAnswerMs = 300;
const QString noReplyError = QStringLiteral("org.freedesktop.DBus.Error.NoReply");

std::function<void(int)>& afterEditHook() {
    static std::function<void(int)> hook;
    return hook;
}

// One AT-SPI object seen from a job on the bus thread.
struct Remote {
    const AtspiJob& job;
    const AtspiObject& object;

    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const {
        return AtspiBus::call(job, object.service, object.path, interface, method, arguments);
    }
    static bool ok(const QDBusMessage& reply) {
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    }
    std::optional<uint> role() const {
        const QDBusMessage reply = call(accessibleInterface, QStringLiteral("GetRole"));
        return ok(reply) ? std::optional(reply.arguments().first().toUInt()) : std::nullopt;
    }
    std::optional<quint64> states() const {
        const QDBusMessage reply = call(accessibleInterface, QStringLiteral("GetState"));
        if (!ok(reply))
            return std::nullopt;
        const auto words = qdbus_cast<QList<uint>>(reply.arguments().first());
        return words.size() == 2 ? std::optional(quint64(words[1]) << 32 | words[0]) : std::nullopt;
    }
    bool isPassword() const { return role() == uint(ATSPI_ROLE_PASSWORD_TEXT); }
    // The text, or its first `characters` characters.
    std::optional<QString> text(int characters = -1) const {
        const QDBusMessage reply = call(textInterface, QStringLiteral("GetText"), {0, characters});
        return ok(reply) ? std::optional(reply.arguments().first().toString()) : std::nullopt;
    }
    // The first selection, or the caret as an empty range, in AT-SPI character offsets.
    std::optional<std::pair<int, int>> selection() const {
        const QDBusMessage count = call(textInterface, QStringLiteral("GetNSelections"));
        if (!ok(count))
            return std::nullopt;
        std::optional<std::pair<int, int>> first;
        if (count.arguments().first().toInt() > 0) {
            const QDBusMessage range = call(textInterface, QStringLiteral("GetSelection"), {0});
            if (!ok(range) || range.arguments().size() < 2)
                return std::nullopt;
            first = std::pair(range.arguments()[0].toInt(), range.arguments()[1].toInt());
            if (first->first != first->second)
                return AtspiTextElement::selectionOrCaret(first, -1);
        }
        const QVariant caret = AtspiBus::property(job, object.service, object.path, textInterface,
                                                  QStringLiteral("CaretOffset"));
        if (!caret.isValid())
            return std::nullopt;
        return AtspiTextElement::selectionOrCaret(first, caret.toInt());
    }
    // The rectangle of the characters from start to end (AT-SPI offsets, end excluded).
    std::optional<QRectF> rangeRectangle(int start, int end) const {
        if (object.toolkit != AtspiToolkit::gtk4)
            return rectangle(
                call(textInterface, QStringLiteral("GetRangeExtents"), {start, end, screenCoordinates}));
        const auto first =
            rectangle(call(textInterface, QStringLiteral("GetCharacterExtents"), {start, windowCoordinates}));
        const auto last = end - 1 > start
                              ? rectangle(call(textInterface, QStringLiteral("GetCharacterExtents"),
                                               {end - 1, windowCoordinates}))
                              : first;
        if (!first || !last)
            return std::nullopt;
        return first->united(*last);
    }
    std::optional<QRectF> rectangle(const QDBusMessage& reply) const {
        if (!ok(reply))
            return std::nullopt;
        const QVariantList values = reply.arguments();
        int x, y, w, h;
        if (values.size() >= 4) {
            x = values[0].toInt(), y = values[1].toInt(), w = values[2].toInt(), h = values[3].toInt();
        } else {
            const QDBusArgument structure = values.first().value<QDBusArgument>();
            structure.beginStructure();
            structure >> x >> y >> w >> h;
            structure.endStructure();
        }
        return QRectF(x, y, w, h);
    }
};

// AT-SPI offsets and UTF-16 offsets of the same text.
qsizetype utf16Offset(const QString& text, int characters, bool countsUtf16) {
    if (countsUtf16)
        return std::clamp<qsizetype>(characters, 0, text.size());
    qsizetype index = 0;
    for (int counted = 0; counted < characters && index < text.size(); ++counted)
        index += text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()
                     ? 2
                     : 1;
    return index;
}

// The object's text and its selection (or caret) as a UTF-16 range of it.
std::optional<std::pair<QString, TextRange>> textAndSelection(const Remote& remote) {
    std::optional<QString> text = remote.text();
    const auto selection = text ? remote.selection() : std::nullopt;
    if (!selection)
        return std::nullopt;
    const bool countsUtf16 = remote.object.countsUtf16;
    const qsizetype start = utf16Offset(*text, selection->first, countsUtf16);
    const qsizetype end = utf16Offset(*text, selection->second, countsUtf16);
    return std::pair(std::move(*text), TextRange{start, end - start});
}

int characterOffset(const QString& text, qsizetype utf16, bool countsUtf16) {
    if (countsUtf16)
        return int(std::clamp<qsizetype>(utf16, 0, text.size()));
    return int(QStringView(text).left(std::clamp<qsizetype>(utf16, 0, text.size())).toUcs4().size());
}

} // namespace

AtspiTextElement::AtspiTextElement(std::shared_ptr<AtspiBus> bus, AtspiObject object, bool waylandClient)
    : m_bus(std::move(bus)), m_object(std::move(object)), m_waylandClient(waylandClient) {}

bool AtspiTextElement::windowRelative() {
    return m_waylandClient || m_object.toolkit == AtspiToolkit::gtk4;
}

bool AtspiTextElement::isSecure() {
    return m_bus
        ->run<bool>([object = m_object](const AtspiJob& job) {
            return Remote{job, object}.isPassword();
        })
        .value_or(false);
}

bool AtspiTextElement::isReadOnly() {
    const std::optional<bool> readOnly = m_bus->run<bool>([object = m_object](const AtspiJob& job) {
        const Remote remote{job, object};
        const std::optional<uint> role = remote.role();
        // Views that show text for reading: labels and web documents.
        if (!role ||
            (*role != ATSPI_ROLE_LABEL && *role != ATSPI_ROLE_STATIC && *role != ATSPI_ROLE_DOCUMENT_WEB))
            return false;
        if (const auto states = remote.states(); states && (*states & (quint64(1) << ATSPI_STATE_EDITABLE)))
            return false;
        const QDBusMessage interfaces = remote.call(accessibleInterface, QStringLiteral("GetInterfaces"));
        if (Remote::ok(interfaces) &&
            interfaces.arguments().first().toStringList().contains(editableInterface))
            return false;
        qCDebug(lcAccess, "Selection in a read-only role %u: copy offered instead of replace", *role);
        return true;
    });
    return readOnly.value_or(false);
}

std::optional<QString> AtspiTextElement::selectedText() {
    return m_bus
        ->run<std::optional<QString>>([object = m_object](const AtspiJob& job) -> std::optional<QString> {
            const Remote remote{job, object};
            if (remote.isPassword())
                return std::nullopt;
            const auto found = textAndSelection(remote);
            if (!found)
                return std::nullopt;
            return found->first.mid(found->second.location, found->second.length);
        })
        .value_or(std::nullopt);
}

std::optional<QString> AtspiTextElement::value() {
    return m_bus
        ->run<std::optional<QString>>([object = m_object](const AtspiJob& job) -> std::optional<QString> {
            const Remote remote{job, object};
            return remote.isPassword() ? std::nullopt : remote.text();
        })
        .value_or(std::nullopt);
}

std::optional<TextRange> AtspiTextElement::selectedRange() {
    return m_bus
        ->run<std::optional<TextRange>>([object = m_object](const AtspiJob& job) -> std::optional<TextRange> {
            const auto found = textAndSelection(Remote{job, object});
            return found ? std::optional(found->second) : std::nullopt;
        })
        .value_or(std::nullopt);
}

std::optional<QRectF> AtspiTextElement::selectionBounds() {
    return m_bus
        ->run<std::optional<QRectF>>([object = m_object](const AtspiJob& job) -> std::optional<QRectF> {
            const Remote remote{job, object};
            const auto selection = remote.selection();
            if (!selection)
                return std::nullopt;
            if (selection->first == selection->second) {
                // The caret: the height of the character after it, no width.
                auto rect = remote.rectangle(remote.call(
                    textInterface, QStringLiteral("GetCharacterExtents"),
                    {selection->first,
                     object.toolkit == AtspiToolkit::gtk4 ? windowCoordinates : screenCoordinates}));
                if (rect && rect->height() > 0)
                    return QRectF(rect->x(), rect->y(), 0, rect->height());
                return std::nullopt;
            }
            auto rect = remote.rangeRectangle(selection->first, selection->second);
            if (rect && (rect->width() > 0 || rect->height() > 0))
                return rect;
            return std::nullopt;
        })
        .value_or(std::nullopt);
}

std::optional<QRectF> AtspiTextElement::frame() {
    return m_bus
        ->run<std::optional<QRectF>>([object = m_object](const AtspiJob& job) {
            const Remote remote{job, object};
            return remote.rectangle(
                remote.call(componentInterface, QStringLiteral("GetExtents"), {screenCoordinates}));
        })
        .value_or(std::nullopt);
}

std::optional<QRectF> AtspiTextElement::bounds(TextRange range) {
    return m_bus
        ->run<std::optional<QRectF>>(
            [object = m_object, range](const AtspiJob& job) -> std::optional<QRectF> {
                const Remote remote{job, object};
                int start = int(range.location), end = int(range.end());
                if (!object.countsUtf16) {
                    // A character is one or two UTF-16 units: the range's end in units is enough characters
                    // to convert both of its offsets.
                    const std::optional<QString> head = remote.text(end);
                    if (!head)
                        return std::nullopt;
                    start = characterOffset(*head, range.location, false);
                    end = characterOffset(*head, range.end(), false);
                }
                const auto rect = remote.rangeRectangle(start, end);
                if (rect && rect->width() > 0 && rect->height() > 0)
                    return rect;
                return std::nullopt;
            })
        .value_or(std::nullopt);
}

bool AtspiTextElement::select(TextRange range) {
    return m_bus
        ->run<bool>([object = m_object, range](const AtspiJob& job) {
            const Remote remote{job, object};
            const std::optional<QString> text = remote.text();
            if (!text)
                return false;
            const int start = characterOffset(*text, range.location, object.countsUtf16),
                      end = characterOffset(*text, range.end(), object.countsUtf16);
            const QDBusMessage count = remote.call(textInterface, QStringLiteral("GetNSelections"));
            // Some toolkits apply the selection but never answer: a short wait, then look.
            const AtspiJob shortJob{job.bus, std::min(job.deadline, QDeadlineTimer(selectAnswerMs)),
                                    job.leaving};
            const Remote asking{shortJob, object};
            const QDBusMessage reply =
                Remote::ok(count) && count.arguments().first().toInt() > 0
                    ? asking.call(textInterface, QStringLiteral("SetSelection"), {0, start, end})
                    : asking.call(textInterface, QStringLiteral("AddSelection"), {start, end});
            if (Remote::ok(reply))
                return reply.arguments().first().toBool();
            if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() != noReplyError)
                return false;
            return remote.selection() == std::pair(start, end);
        })
        .value_or(false);
}

namespace {

// One write into an element: every edit is checked against the text it must leave, and the text is put
// back as it was when the write cannot be completed.
struct Editor {
    const Remote& remote;
    int edits = 0;

    // A call that got no answer may still have been applied: from then on the outcome is unknown.
    static WriteOutcome outcome(const QDBusMessage& reply) {
        if (Remote::ok(reply))
            return reply.arguments().first().toBool() ? WriteOutcome::written : WriteOutcome::refused;
        return reply.type() == QDBusMessage::ErrorMessage && reply.errorName() != noReplyError
                   ? WriteOutcome::refused
                   : WriteOutcome::unknown;
    }
    WriteOutcome edited(const QDBusMessage& reply) {
        ++edits;
        if (afterEditHook())
            afterEditHook()(edits);
        return outcome(reply);
    }
    WriteOutcome insert(int offset, const QString& text) {
        const int length = AtspiTextElement::insertLength(
            text, AtspiTextElement::insertLengthUnit(remote.object));
        return edited(
            remote.call(editableInterface, QStringLiteral("InsertText"), {offset, text, length}));
    }
    WriteOutcome erase(int start, int end) {
        return edited(remote.call(editableInterface, QStringLiteral("DeleteText"), {start, end}));
    }
    // The text after an edit. Toolkits apply an edit before they answer it; one that still shows the
    // text from before the edit gets a moment more.
    std::optional<QString> textAfter(const QString& before) {
        std::optional<QString> text = remote.text();
        if (text && *text == before) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            text = remote.text();
        }
        return text;
    }
    // Makes the text `wanted` again with one deletion and one insertion, and checks it.
    bool restore(const QString& wanted) {
        const std::optional<QString> now = remote.text();
        if (!now)
            return false;
        if (*now == wanted)
            return true;
        qsizetype prefix = 0;
        while (prefix < now->size() && prefix < wanted.size() && now->at(prefix) == wanted[prefix])
            ++prefix;
        if (prefix > 0 && now->at(prefix - 1).isHighSurrogate())
            --prefix;
        qsizetype suffix = 0;
        while (suffix < now->size() - prefix && suffix < wanted.size() - prefix &&
               now->at(now->size() - 1 - suffix) == wanted[wanted.size() - 1 - suffix])
            ++suffix;
        if (suffix > 0 && now->at(now->size() - suffix).isLowSurrogate())
            --suffix;
        const bool utf16 = remote.object.countsUtf16;
        const int start = characterOffset(*now, prefix, utf16);
        if (now->size() - suffix > prefix &&
            erase(start, characterOffset(*now, now->size() - suffix, utf16)) != WriteOutcome::written)
            return false;
        const QString missing = wanted.mid(prefix, wanted.size() - suffix - prefix);
        if (!missing.isEmpty() && insert(start, missing) != WriteOutcome::written)
            return false;
        return remote.text() == wanted;
    }
};

} // namespace

AtspiTextElement::InsertLengthUnit AtspiTextElement::insertLengthUnit(const AtspiObject& object) {
    return object.countsUtf16 ? InsertLengthUnit::utf16Units : InsertLengthUnit::utf8Bytes;
}

int AtspiTextElement::insertLength(const QString& text, InsertLengthUnit unit) {
    return int(unit == InsertLengthUnit::utf16Units ? text.size() : text.toUtf8().size());
}

WriteOutcome AtspiTextElement::replaceSelection(const QString& newText) {
    return m_bus
        ->run<WriteOutcome>([object = m_object, newText](const AtspiJob& job) {
            const Remote remote{job, object};
            if (remote.isPassword())
                return WriteOutcome::refused;
            const auto states = remote.states();
            if (!states || !(*states & (quint64(1) << ATSPI_STATE_EDITABLE)))
                return WriteOutcome::refused;
            // A text cut on the bus would be inserted short: never sent.
            if (text::holdsRejectedCharacters(newText))
                return WriteOutcome::refused;
            // Without the text before, no edit could be checked, nor undone.
            const auto found = textAndSelection(remote);
            if (!found)
                return WriteOutcome::refused;
            const QString& before = found->first;
            const TextRange range = found->second;
            const bool utf16 = object.countsUtf16;
            const int start = characterOffset(before, range.location, utf16),
                      end = characterOffset(before, range.end(), utf16);
            const QString wanted = before.left(range.location) + newText + before.mid(range.end());
            Editor editor{remote};

            // The new words first, after the old ones: until the old ones are deleted, an interruption
            // leaves both in the text.
            if (!newText.isEmpty()) {
                const WriteOutcome inserted = editor.insert(end, newText);
                if (inserted == WriteOutcome::unknown)
                    return WriteOutcome::unknown;
                const std::optional<QString> now = editor.textAfter(before);
                if (!now)
                    return WriteOutcome::unknown;
                if (*now == before.left(range.end()) + newText + before.mid(range.end())) {
                    if (start == end)
                        return WriteOutcome::written;
                    const WriteOutcome deleted = editor.erase(start, end);
                    if (deleted == WriteOutcome::unknown)
                        return WriteOutcome::unknown;
                    if (deleted == WriteOutcome::written && editor.textAfter(*now) == wanted)
                        return WriteOutcome::written;
                    return editor.restore(before) ? WriteOutcome::undone : WriteOutcome::unknown;
                }
                // Nothing inserted, or something else (most often the new words cut to the field's length
                // limit): taken back out, and the old words deleted first to make room.
                if (!editor.restore(before))
                    return WriteOutcome::unknown;
            }
            if (start != end) {
                const WriteOutcome deleted = editor.erase(start, end);
                if (deleted == WriteOutcome::refused && remote.text() == before)
                    return newText.isEmpty() ? WriteOutcome::refused : WriteOutcome::undone;
                if (deleted == WriteOutcome::written &&
                    (newText.isEmpty() || editor.insert(start, newText) == WriteOutcome::written) &&
                    editor.textAfter(before.left(range.location) + before.mid(range.end())) == wanted)
                    return WriteOutcome::written;
            }
            // Refused or unverifiable after the deletion: the original text goes back.
            return editor.restore(before) ? WriteOutcome::undone : WriteOutcome::unknown;
        })
        // Never started: nothing reached the document.
        .value_or(WriteOutcome::refused);
}

void AtspiTextElement::setAfterEditHook(std::function<void(int edits)> hook) {
    afterEditHook() = std::move(hook);
}

std::optional<std::pair<int, int>>
AtspiTextElement::selectionOrCaret(std::optional<std::pair<int, int>> first, int caret) {
    if (first && first->first != first->second)
        return std::pair(std::min(first->first, first->second), std::max(first->first, first->second));
    // -1: the element has no caret at all.
    if (caret < 0)
        return std::nullopt;
    return std::pair(caret, caret);
}

} // namespace corvane
