/*
 * Runs the language detector on real sentences and on texts without words. There are no stubs:
 * each sentence goes through the detector and must give exactly the expected language, so a change
 * in its thresholds or data would show here.
 */
#include "language/Cld2LanguageDetector.h"

#include <gtest/gtest.h>

using namespace corvane;

// The three sentences say the same things in all five languages, so a wrong answer comes from the
// language and not from the subject. They are ordinary in length; very short texts are not covered
// by these cases.
TEST(Cld2LanguageDetector, RecognisesEachLanguageFromOrdinarySentences) {
    struct Case {
        Language language;
        std::vector<const char*> sentences;
    };
    const Case cases[] = {
        {Language::french,
         {"Je voudrais réserver une table pour deux personnes ce soir, s'il vous plaît.",
          "Hier, nous sommes allés au marché pour acheter des légumes et du fromage.",
          "Est-ce que tu pourrais m'envoyer le document avant la réunion de demain ?"}},
        {Language::english,
         {"I would like to book a table for two people tonight, please.",
          "Yesterday we went to the market to buy some vegetables and cheese.",
          "Could you send me the document before tomorrow's meeting?"}},
        {Language::spanish,
         {"Me gustaría reservar una mesa para dos personas esta noche, por favor.",
          "Ayer fuimos al mercado para comprar verduras y queso.",
          "¿Podrías enviarme el documento antes de la reunión de mañana?"}},
        {Language::german,
         {"Ich möchte heute Abend einen Tisch für zwei Personen reservieren, bitte.",
          "Gestern sind wir auf den Markt gegangen, um Gemüse und Käse zu kaufen.",
          "Könntest du mir das Dokument vor dem morgigen Treffen schicken?"}},
        {Language::italian,
         {"Vorrei prenotare un tavolo per due persone stasera, per favore.",
          "Ieri siamo andati al mercato a comprare verdure e formaggio.",
          "Potresti mandarmi il documento prima della riunione di domani?"}},
    };
    // One constant detector serves all the sentences, so an earlier text must not influence a
    // later answer.
    const Cld2LanguageDetector detector;
    for (const auto& c : cases)
        for (const char* sentence : c.sentences)
            EXPECT_EQ(detector.detect(QString::fromUtf8(sentence)), c.language) << sentence;
}

// Without letters there is nothing to judge by. The answer must then be an empty optional and not
// a default language, so that callers can tell "unknown" from a real result.
TEST(Cld2LanguageDetector, EmptyOrSymbolTextHasNoLanguage) {
    const Cld2LanguageDetector detector;
    EXPECT_EQ(detector.detect(u""), std::nullopt);
    EXPECT_EQ(detector.detect(u"!"), std::nullopt);
    EXPECT_EQ(detector.detect(u"12345 67"), std::nullopt);
}
