/*
 * Builds the French sentences that tell the user what each consent sends, from three tables of
 * facts. The table functions feed listed(), which joins their words; crashContents() and
 * usageContents() each combine two tables, and the four public text functions wrap the result.
 * Detail and hint of one consent share the same contents, so editing a fact changes both. Only the
 * words reach these texts; the property names serve as data for callers.
 */
#include "kit/telemetry/TelemetryDisclosure.h"

namespace corvane::TelemetryDisclosure {

namespace {

// "a, b et c".
QString listed(const QList<Fact>& facts) {
    QString out;
    for (qsizetype i = 0; i < facts.size(); ++i) {
        // The separator goes before each item but the first, and " et " replaces the comma when i
        // is the last index. Two facts give "a et b", one fact gives "a", and an empty list gives
        // an empty string.
        if (i > 0)
            out += i + 1 == facts.size() ? QStringLiteral(" et ") : QStringLiteral(", ");
        out += facts[i].words;
    }
    return out;
}

QString capitalised(QString text) {
    // Indexing an empty QString is out of range, hence the guard.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString crashContents() {
    // Each table is joined on its own, so " et " appears twice: "la version de Corvane et le nom
    // du système (Linux), le signal reçu, les adresses du code et les bibliothèques chargées".
    return listed(everyEvent()) + QStringLiteral(", ") + listed(crashReport());
}

QString usageContents() {
    // Starts in lower case, like the facts themselves; the callers capitalise it because it opens
    // their sentence.
    return listed(usageStatistics()) + QStringLiteral(", avec ") + listed(everyEvent());
}

} // namespace

const QList<Fact>& everyEvent() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<Fact> facts{
        {QStringLiteral("la version de Corvane"), {QStringLiteral("$lib"), QStringLiteral("$lib_version")}},
        {QStringLiteral("le nom du système (Linux)"), {QStringLiteral("$os")}},
    };
    return facts;
}

const QList<Fact>& crashReport() {
    // "$exception_list" stands behind two facts, so a property name does not identify a single
    // fact.
    static const QList<Fact> facts{
        {QStringLiteral("le signal reçu"),
         {QStringLiteral("$exception_level"), QStringLiteral("$exception_list")}},
        {QStringLiteral("les adresses du code"), {QStringLiteral("$exception_list")}},
        {QStringLiteral("les bibliothèques chargées"), {QStringLiteral("$debug_images")}},
    };
    return facts;
}

const QList<Fact>& usageStatistics() {
    // The order here is the order shown. The settings summary holds commas of its own and stays
    // last, where " et " introduces it. Keys must match those written by
    // TelemetryEvent::properties() and wireProperties(), the latter adding "model".
    static const QList<Fact> facts{
        {QStringLiteral("les modes utilisés et leur fréquence"),
         {QStringLiteral("mode"), QStringLiteral("entry"), QStringLiteral("use"), QStringLiteral("format"),
          QStringLiteral("challenge")}},
        {QStringLiteral("le modèle de langue"), {QStringLiteral("model")}},
        {QStringLiteral("le nombre de changements"), {QStringLiteral("changes")}},
        {QStringLiteral("les langues"), {QStringLiteral("language"), QStringLiteral("target_language")}},
        {QStringLiteral("les échecs"), {QStringLiteral("reason"), QStringLiteral("outcome")}},
        {QStringLiteral("la fin de l'onboarding"),
         {QStringLiteral("finished"), QStringLiteral("last_step"), QStringLiteral("access_granted"),
          QStringLiteral("tried_shortcut"), QStringLiteral("explains_corrections"),
          QStringLiteral("daily_review"), QStringLiteral("challenge_chosen")}},
        {QStringLiteral("à chaque ouverture, un résumé de tes réglages (langues, niveau, objectif, "
                        "rappel…)"),
         {QStringLiteral("explains_corrections"),
          QStringLiteral("detail_level"),
          QStringLiteral("challenge_mode"),
          QStringLiteral("adds_repeated_mistakes"),
          QStringLiteral("daily_goal"),
          QStringLiteral("spaced_repetition"),
          QStringLiteral("reminder_time"),
          QStringLiteral("protects_weekend"),
          QStringLiteral("native_language"),
          QStringLiteral("target_language"),
          QStringLiteral("learned_languages"),
          QStringLiteral("level"),
          QStringLiteral("english_variant"),
          QStringLiteral("detects_language"),
          QStringLiteral("panel_theme"),
          QStringLiteral("panel_position"),
          QStringLiteral("animation_level"),
          QStringLiteral("sounds"),
          QStringLiteral("launches_at_login"),
          QStringLiteral("menu_bar_icon"),
          QStringLiteral("context_menu"),
          QStringLiteral("sentence_under_cursor"),
          QStringLiteral("ignores_secure_fields"),
          QStringLiteral("excluded_apps"),
          QStringLiteral("history_retention")}},
    };
    return facts;
}

const QStringList& instructions() {
    // "source" is the same key as TelemetryEvent::sourceKey(). None of these names feeds the texts
    // below.
    static const QStringList keys{QStringLiteral("$process_person_profile"), QStringLiteral("$geoip_disable"),
                                  QStringLiteral("source")};
    return keys;
}

QString crashReportDetail() {
    // The contents follow a colon, so they keep their lower case.
    return QStringLiteral("Si Corvane plante : ") + crashContents() + QStringLiteral(".");
}

QString crashReportHint() {
    return QStringLiteral("Un rapport technique si Corvane plante : ") + crashContents() +
           QStringLiteral(". Jamais ton texte.");
}

QString usageStatisticsDetail() {
    return capitalised(usageContents()) + QStringLiteral(".");
}

QString usageStatisticsHint() {
    return capitalised(usageContents()) + QStringLiteral(". Jamais ton texte ni ton identité.");
}

} // namespace corvane::TelemetryDisclosure
