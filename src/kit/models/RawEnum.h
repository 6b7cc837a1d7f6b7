#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace corvane {

// The shared pattern of every closed enumeration with a raw value: a specialisation of
// RawEnumCases<E> lists each case with its raw text, in declared order. The free functions below
// give the raw value, the exact-match reader, allCases and the JSON form for every such enum.
template <typename E> struct RawEnumCase {
    E value;
    const char16_t* raw;
};

template <typename E> struct RawEnumCases; // specialise: static constexpr std::array<RawEnumCase<E>, N> cases

template <typename E>
concept RawEnum = requires { RawEnumCases<E>::cases; };

template <RawEnum E> constexpr auto allCases() {
    std::array<E, RawEnumCases<E>::cases.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = RawEnumCases<E>::cases[i].value;
    return out;
}

template <RawEnum E> QString rawValue(E value) {
    for (const auto& c : RawEnumCases<E>::cases)
        if (c.value == value)
            return QString::fromUtf16(c.raw);
    return {};
}

// Exact match: no trimming, case-sensitive.
template <RawEnum E> std::optional<E> fromRawValue(QStringView raw) {
    for (const auto& c : RawEnumCases<E>::cases)
        if (raw == QStringView(c.raw))
            return c.value;
    return std::nullopt;
}

template <RawEnum E> std::size_t caseIndex(E value) {
    const auto& cases = RawEnumCases<E>::cases;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].value == value)
            return i;
    return 0;
}

// The following case in declared order, wrapping from the last to the first.
template <RawEnum E> E nextCase(E value) {
    const auto& cases = RawEnumCases<E>::cases;
    return cases[(caseIndex(value) + 1) % cases.size()].value;
}

template <RawEnum E> QJsonValue toJson(E value) { return QJsonValue(rawValue(value)); }

// A JSON string holding a raw value; anything else is no value.
template <RawEnum E> std::optional<E> fromJson(const QJsonValue& json) {
    if (!json.isString())
        return std::nullopt;
    return fromRawValue<E>(json.toString());
}

} // namespace corvane
