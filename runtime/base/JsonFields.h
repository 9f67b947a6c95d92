#pragma once
// JSON of records through their field list.
//
// A record lists its fields once, base class first:
//     template <class V> void fields(V& v) { Base::fields(v); v("name", name); v("score", score); }
// toJson writes one member per field in that order; fromJson overwrites in place: members present
// replace their field, missing members leave it alone, extra members are ignored, and a member of the
// wrong type is an error naming its path ("sentences[2].isCorrect: expected bool").
//
// Sections: contexts (JsonWriter, JsonReader) - the JsonCodec customization point - codecs for
// scalars, containers, records and math types - writing text directly - the entry points (toJson,
// fromJson, toJsonText, fromJsonText).
//
// Other code adds types by specialising JsonCodec<T> (the codecs here mark themselves `Builtin`, which
// lets toJsonText write their text directly; others are written through their Json) with
//     static void write(nlohmann::ordered_json& out, const T& value, JsonWriter& w);
//     static bool read(const nlohmann::ordered_json& in, T& value, JsonReader& r); // false after r.fail()
// and may pass its own state (an id table, a bundle) through the writer's or reader's context.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/base/Result.h"

namespace rt {

using Json = nlohmann::ordered_json;

namespace detail {
// Type-erased pointer to caller state, checked by type on the way out.
class JsonContextSlot {
public:
    JsonContextSlot() = default;
    template <class C>
    explicit JsonContextSlot(C& context) : m_pointer(&context), m_type(&typeid(C)) {}
    template <class C>
    C* get() const {
        return m_type && *m_type == typeid(C) ? static_cast<C*>(m_pointer) : nullptr;
    }

private:
    void* m_pointer = nullptr;
    const std::type_info* m_type = nullptr;
};
} // namespace detail

/// State carried through one write. Codecs that need caller state read it with context<C>().
class JsonWriter {
public:
    JsonWriter() = default;
    template <class C>
    explicit JsonWriter(C& context) : m_context(context) {}
    template <class C>
    C* context() const {
        return m_context.get<C>();
    }

private:
    detail::JsonContextSlot m_context;
};

/// State carried through one read: the caller's context and the first error with its member path.
class JsonReader {
public:
    JsonReader() = default;
    template <class C>
    explicit JsonReader(C& context) : m_context(context) {}
    template <class C>
    C* context() const {
        return m_context.get<C>();
    }

    /// Records why the value at hand cannot be read; returns false so codecs can `return r.fail(..)`.
    bool fail(std::string message) {
        m_message = std::move(message);
        m_path.clear();
        return false;
    }
    /// Containers call these on the way out of a failed read, innermost first, so the path is only
    /// built when something went wrong.
    void prependMember(std::string_view name) {
        if (m_path.empty())
            m_path = std::string(name);
        else if (m_path.front() == '[')
            m_path.insert(0, name);
        else
            m_path.insert(0, std::string(name) + ".");
    }
    void prependIndex(size_t index) {
        std::string segment = "[" + std::to_string(index) + "]";
        if (!m_path.empty() && m_path.front() != '[') segment += '.';
        m_path.insert(0, segment);
    }

    /// "path: message", or the message alone for an error at the top.
    std::string errorText() const { return m_path.empty() ? m_message : m_path + ": " + m_message; }

private:
    detail::JsonContextSlot m_context;
    std::string m_path;
    std::string m_message;
};

/// How one C++ type becomes JSON and back. Specialise it for types of your own.
template <class T>
struct JsonCodec;

namespace detail {
struct FieldProbe {
    template <class... A>
    void operator()(A&&...) {}
};
} // namespace detail

/// A record: anything that lists its fields.
template <class T>
concept HasFields = requires(T& t, detail::FieldProbe& v) {
    t.fields(v);
};

/// A type some JsonCodec knows.
template <class T>
concept JsonCodable = requires(Json& out, const Json& in, T& value, JsonWriter& w, JsonReader& r) {
    JsonCodec<T>::write(out, std::as_const(value), w);
    { JsonCodec<T>::read(in, value, r) } -> std::same_as<bool>;
};

// ---- scalars ----------------------------------------------------------------------------------------

template <>
struct JsonCodec<bool> {
    using Builtin = void;
    static void write(Json& out, bool value, JsonWriter&) { out = value; }
    static bool read(const Json& in, bool& value, JsonReader& r) {
        if (!in.is_boolean()) return r.fail("expected bool");
        value = in.get<bool>();
        return true;
    }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct JsonCodec<T> {
    using Builtin = void;
    static void write(Json& out, T value, JsonWriter&) {
        if constexpr (std::is_signed_v<T>)
            out = static_cast<int64_t>(value);
        else
            out = static_cast<uint64_t>(value);
    }
    static bool read(const Json& in, T& value, JsonReader& r) {
        // nlohmann keeps non-negative literals as unsigned and negative ones as signed.
        if (in.is_number_unsigned()) {
            uint64_t v = in.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return outOfRange(in, r);
            value = static_cast<T>(v);
            return true;
        }
        if (in.is_number_integer()) {
            int64_t v = in.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                return outOfRange(in, r); // negative
            } else {
                if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    return outOfRange(in, r);
                value = static_cast<T>(v);
                return true;
            }
        }
        return r.fail("expected integer");
    }

private:
    static bool outOfRange(const Json& in, JsonReader& r) {
        return r.fail(in.dump() + " out of range for " + (std::is_signed_v<T> ? "int" : "uint") +
                      std::to_string(sizeof(T) * 8));
    }
};

namespace detail {
// JSON has no NaN or infinity; they travel as these strings so a stored record always reads back.
inline void writeNonFinite(Json& out, double value) {
    out = std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
}
inline bool readNonFinite(const Json& in, double& value) {
    const auto& s = in.get_ref<const std::string&>();
    if (s == "NaN")
        value = std::numeric_limits<double>::quiet_NaN();
    else if (s == "Infinity")
        value = std::numeric_limits<double>::infinity();
    else if (s == "-Infinity")
        value = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}
} // namespace detail

template <class T>
requires std::is_floating_point_v<T>
struct JsonCodec<T> {
    using Builtin = void;
    static void write(Json& out, T value, JsonWriter&) {
        if (!std::isfinite(value)) return detail::writeNonFinite(out, double(value));
        if constexpr (std::is_same_v<T, float>) {
            // The double nearest to the float's shortest decimal prints as that decimal (0.1f -> 0.1,
            // not 0.10000000149011612) and still rounds back to the same float.
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
            double shortest = 0;
            if (ec == std::errc() && std::from_chars(buffer, end, shortest).ec == std::errc() &&
                static_cast<float>(shortest) == value)
                out = shortest;
            else
                out = static_cast<double>(value);
        } else {
            out = static_cast<double>(value); // nlohmann prints doubles in shortest round-trip form
        }
    }
    static bool read(const Json& in, T& value, JsonReader& r) {
        if (in.is_number()) {
            // Out of range is what would round to infinity (FLT_MAX prints as 3.4028235e+38, a bit above it).
            T v = static_cast<T>(in.get<double>());
            if (std::isinf(v))
                return r.fail(in.dump() + " out of range for " + (sizeof(T) == 4 ? "float" : "double"));
            value = v;
            return true;
        }
        double special = 0;
        if (in.is_string() && detail::readNonFinite(in, special)) {
            value = static_cast<T>(special);
            return true;
        }
        return r.fail("expected number");
    }
};

template <>
struct JsonCodec<std::string> {
    using Builtin = void;
    static void write(Json& out, const std::string& value, JsonWriter&) { out = value; }
    static bool read(const Json& in, std::string& value, JsonReader& r) {
        if (!in.is_string()) return r.fail("expected string");
        value = in.get_ref<const std::string&>();
        return true;
    }
};

/// Enums travel as their integer.
template <class T>
requires std::is_enum_v<T>
struct JsonCodec<T> {
    using Builtin = void;
    using Underlying = std::underlying_type_t<T>;
    static void write(Json& out, T value, JsonWriter& w) {
        JsonCodec<Underlying>::write(out, static_cast<Underlying>(value), w);
    }
    static bool read(const Json& in, T& value, JsonReader& r) {
        Underlying v{};
        if (!JsonCodec<Underlying>::read(in, v, r)) return false;
        value = static_cast<T>(v);
        return true;
    }
};

// ---- containers -------------------------------------------------------------------------------------
// A container member replaces the whole field, and only once every element has read, so a failed read
// leaves the field as it was.

template <class T>
struct JsonCodec<std::vector<T>> {
    using Builtin = void;
    static void write(Json& out, const std::vector<T>& value, JsonWriter& w) {
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(value.size());
        for (const auto& item : value)
            JsonCodec<T>::write(array.emplace_back(), item, w);
    }
    static bool read(const Json& in, std::vector<T>& value, JsonReader& r) {
        if (!in.is_array()) return r.fail("expected array");
        std::vector<T> result;
        result.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            T item{};
            if (!JsonCodec<T>::read(in[i], item, r)) {
                r.prependIndex(i);
                return false;
            }
            result.push_back(std::move(item));
        }
        value = std::move(result);
        return true;
    }
};

template <class T, size_t N>
struct JsonCodec<std::array<T, N>> {
    using Builtin = void;
    static void write(Json& out, const std::array<T, N>& value, JsonWriter& w) {
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(N);
        for (const auto& item : value)
            JsonCodec<T>::write(array.emplace_back(), item, w);
    }
    static bool read(const Json& in, std::array<T, N>& value, JsonReader& r) {
        if (!in.is_array() || in.size() != N) return r.fail("expected array of " + std::to_string(N));
        std::array<T, N> result{};
        for (size_t i = 0; i < N; ++i) {
            if (!JsonCodec<T>::read(in[i], result[i], r)) {
                r.prependIndex(i);
                return false;
            }
        }
        value = std::move(result);
        return true;
    }
};

/// Absent is null.
template <class T>
struct JsonCodec<std::optional<T>> {
    using Builtin = void;
    static void write(Json& out, const std::optional<T>& value, JsonWriter& w) {
        if (value)
            JsonCodec<T>::write(out, *value, w);
        else
            out = nullptr;
    }
    static bool read(const Json& in, std::optional<T>& value, JsonReader& r) {
        if (in.is_null()) {
            value.reset();
            return true;
        }
        T item{};
        if (!JsonCodec<T>::read(in, item, r)) return false;
        value = std::move(item);
        return true;
    }
};

template <class T>
struct JsonCodec<std::map<std::string, T>> {
    using Builtin = void;
    static void write(Json& out, const std::map<std::string, T>& value, JsonWriter& w) {
        out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        object.reserve(value.size());
        for (const auto& [key, item] : value)
            JsonCodec<T>::write(object.emplace_back(key, Json()).second, item, w);
    }
    static bool read(const Json& in, std::map<std::string, T>& value, JsonReader& r) {
        if (!in.is_object()) return r.fail("expected object");
        std::map<std::string, T> result;
        for (const auto& [key, item] : in.items()) {
            T parsed{};
            if (!JsonCodec<T>::read(item, parsed, r)) {
                r.prependMember(key);
                return false;
            }
            result.insert_or_assign(key, std::move(parsed));
        }
        value = std::move(result);
        return true;
    }
};

// ---- records ----------------------------------------------------------------------------------------

namespace detail {
struct FieldWriter {
    Json::object_t& object;
    JsonWriter& writer;
    // Extra arguments after the field (hints other field visitors use) are ignored here.
    template <class F, class... Extra>
    void operator()(std::string_view name, F& field, const Extra&...) {
        // Appending directly skips ordered_map's duplicate search: names in a field list are unique.
        JsonCodec<std::remove_const_t<F>>::write(object.emplace_back(std::string(name), Json()).second, field,
                                                 writer);
    }
};

struct FieldReader {
    const Json& in;
    JsonReader& reader;
    bool ok = true;
    template <class F, class... Extra>
    void operator()(std::string_view name, F& field, const Extra&...) {
        if (!ok) return;
        auto it = in.find(name);
        if (it == in.end()) return; // missing member: the field keeps its value
        if (!JsonCodec<F>::read(*it, field, reader)) {
            reader.prependMember(name);
            ok = false;
        }
    }
};

/// Writes or reads an object through any callable that visits (name, field) pairs.
template <class Visit>
void writeObject(Json& out, JsonWriter& w, Visit&& visit) {
    out = Json::object();
    FieldWriter writer{out.get_ref<Json::object_t&>(), w};
    visit(writer);
}
template <class Visit>
bool readObject(const Json& in, JsonReader& r, Visit&& visit) {
    if (!in.is_object()) return r.fail("expected object");
    FieldReader reader{in, r};
    visit(reader);
    return reader.ok;
}
} // namespace detail

/// Nested records are objects of their own fields, read in place.
template <class T>
requires HasFields<T>
struct JsonCodec<T> {
    using Builtin = void;
    static void write(Json& out, const T& value, JsonWriter& w) {
        // fields() is one non-const list for reading and writing; the writer only reads through it.
        detail::writeObject(out, w, [&](auto& v) { const_cast<T&>(value).fields(v); });
    }
    static bool read(const Json& in, T& value, JsonReader& r) {
        return detail::readObject(in, r, [&](auto& v) { value.fields(v); });
    }
};

// ---- math types -------------------------------------------------------------------------------------

template <>
struct JsonCodec<Vec2> {
    using Builtin = void;
    template <class V, class P>
    static void visit(V& v, P& p) {
        v("x", p.x);
        v("y", p.y);
    }
    static void write(Json& out, const Vec2& p, JsonWriter& w) {
        detail::writeObject(out, w, [&](auto& v) { visit(v, p); });
    }
    static bool read(const Json& in, Vec2& p, JsonReader& r) {
        return detail::readObject(in, r, [&](auto& v) { visit(v, p); });
    }
};

template <>
struct JsonCodec<Vec3> {
    using Builtin = void;
    template <class V, class P>
    static void visit(V& v, P& p) {
        v("x", p.x);
        v("y", p.y);
        v("z", p.z);
    }
    static void write(Json& out, const Vec3& p, JsonWriter& w) {
        detail::writeObject(out, w, [&](auto& v) { visit(v, p); });
    }
    static bool read(const Json& in, Vec3& p, JsonReader& r) {
        return detail::readObject(in, r, [&](auto& v) { visit(v, p); });
    }
};

template <>
struct JsonCodec<Color> {
    using Builtin = void;
    template <class V, class C>
    static void visit(V& v, C& c) {
        v("r", c.r);
        v("g", c.g);
        v("b", c.b);
        v("a", c.a);
    }
    static void write(Json& out, const Color& c, JsonWriter& w) {
        detail::writeObject(out, w, [&](auto& v) { visit(v, c); });
    }
    static bool read(const Json& in, Color& c, JsonReader& r) {
        return detail::readObject(in, r, [&](auto& v) { visit(v, c); });
    }
};

template <>
struct JsonCodec<RectF> {
    using Builtin = void;
    template <class V, class R>
    static void visit(V& v, R& rect) {
        v("x", rect.x);
        v("y", rect.y);
        v("w", rect.w);
        v("h", rect.h);
    }
    static void write(Json& out, const RectF& rect, JsonWriter& w) {
        detail::writeObject(out, w, [&](auto& v) { visit(v, rect); });
    }
    static bool read(const Json& in, RectF& rect, JsonReader& r) {
        return detail::readObject(in, r, [&](auto& v) { visit(v, rect); });
    }
};

// ---- writing text directly ---------------------------------------------------------------------------
// toJsonText appends the text of the types above without building a Json tree first (a save is then
// mostly the database's own work). Types with a codec of their own go through their Json.

namespace detail {
template <class T>
concept BuiltinCodec = requires {
    typename JsonCodec<T>::Builtin;
};

template <class T>
struct IsSequence : std::false_type {};
template <class T>
struct IsSequence<std::vector<T>> : std::true_type {};
template <class T, size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

/// How many bytes at s[i] form one UTF-8 character (`valid`), or one maximal broken piece that a single
/// U+FFFD stands for (the Unicode recommendation, and what the tree writer does).
inline size_t utf8Step(std::string_view s, size_t i, bool& valid) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    valid = c < 0x80;
    if (valid) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else
        return 1;
    for (size_t k = 1; k < n; ++k) {
        if (i + k >= s.size()) return k;
        unsigned char b = byte(i + k);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return k;
    }
    valid = true;
    return n;
}

/// A JSON string. Bytes that are not UTF-8 become U+FFFD, as the tree writer does.
inline void appendString(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        bool valid = true;
        size_t n = c < 0x80 ? 1 : utf8Step(s, i, valid);
        if (c >= 0x80 && valid) {
            i += n;
            continue;
        }
        out.append(s.data() + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += "\xEF\xBF\xBD"; // not UTF-8
            }
        }
        i += n;
        run = i;
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

template <class T>
void appendNumber(std::string& out, T value) {
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return appendNumber(out, 0); // cannot happen with this buffer size
    out.append(buffer, end);
    if constexpr (std::is_floating_point_v<T>) {
        // "-0" or "3" would read back as an integer: keep the value a real number.
        if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end) out += ".0";
    }
}

template <class T>
void appendText(std::string& out, const T& value, JsonWriter& w);

struct TextFieldWriter {
    std::string& out;
    JsonWriter& writer;
    bool first = true;
    template <class F, class... Extra>
    void operator()(std::string_view name, F& field, const Extra&...) {
        out += first ? '{' : ',';
        first = false;
        appendString(out, name);
        out += ':';
        appendText(out, std::as_const(field), writer);
    }
    void close() { out += first ? "{}" : "}"; }
};

template <class T>
void appendText(std::string& out, const T& value, JsonWriter& w) {
    if constexpr (!BuiltinCodec<T>) {
        Json tree;
        JsonCodec<T>::write(tree, value, w);
        out += tree.dump(-1, ' ', false, Json::error_handler_t::replace);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        appendText(out, static_cast<std::underlying_type_t<T>>(value), w);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value))
            out += "\"NaN\"";
        else if (std::isinf(value))
            out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        else
            appendNumber(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        appendNumber(out, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        appendString(out, value);
    } else if constexpr (IsSequence<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            appendText(out, static_cast<const typename T::value_type&>(item), w);
        }
        out += ']';
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            appendText(out, *value, w);
        else
            out += "null";
    } else if constexpr (IsStringMap<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value) {
            if (!first) out += ',';
            first = false;
            appendString(out, key);
            out += ':';
            appendText(out, item, w);
        }
        out += '}';
    } else if constexpr (HasFields<T>) {
        TextFieldWriter writer{out, w};
        const_cast<T&>(value).fields(writer); // the writer only reads
        writer.close();
    } else {
        TextFieldWriter writer{out, w}; // Vec2, Vec3, Color, RectF
        JsonCodec<T>::visit(writer, value);
        writer.close();
    }
}
} // namespace detail

// ---- entry points -----------------------------------------------------------------------------------

template <JsonCodable T>
Json toJson(const T& value, JsonWriter& w) {
    Json out;
    JsonCodec<T>::write(out, value, w);
    return out;
}
template <JsonCodable T>
Json toJson(const T& value) {
    JsonWriter w;
    return toJson(value, w);
}

/// Overwrites `value` in place from `in`. On an error, members read before the failing one stay replaced.
template <JsonCodable T>
Result<void> fromJson(const Json& in, T& value, JsonReader& r) {
    if (!JsonCodec<T>::read(in, value, r)) return fail(r.errorText());
    return {};
}
template <JsonCodable T>
Result<void> fromJson(const Json& in, T& value) {
    JsonReader r;
    return fromJson(in, value, r);
}

/// Compact text. Invalid UTF-8 inside strings becomes U+FFFD rather than an exception.
template <JsonCodable T>
std::string toJsonText(const T& value, JsonWriter& w) {
    std::string out;
    out.reserve(256);
    detail::appendText(out, value, w);
    return out;
}
template <JsonCodable T>
std::string toJsonText(const T& value) {
    JsonWriter w;
    return toJsonText(value, w);
}

/// Deeper documents are refused by parseJson. Copying, comparing and writing a Json recurse once per
/// level, so a hostile `[[[[...` of a few hundred kilobytes would otherwise exhaust the stack; our own
/// documents stay below 30 levels.
inline constexpr int kMaxJsonDepth = 512;

namespace detail {
// nlohmann's own DOM builder, stopped at the first level past the limit (the parse then ends at once).
class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit DepthLimitedSax(Json& out) : json_sax_dom_parser(out, true) {}
    bool tooDeep() const { return m_tooDeep; }
    bool start_object(std::size_t n) { return enter() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return enter() && json_sax_dom_parser::start_array(n); }
    bool end_object() { return --m_depth, json_sax_dom_parser::end_object(); }
    bool end_array() { return --m_depth, json_sax_dom_parser::end_array(); }

private:
    bool enter() { return !(m_tooDeep = ++m_depth > kMaxJsonDepth); }
    int m_depth = 0;
    bool m_tooDeep = false;
};
} // namespace detail

/// Parses JSON text; a syntax error carries nlohmann's message, a document nested deeper than
/// kMaxJsonDepth is refused.
inline Result<Json> parseJson(std::string_view text) {
    try {
        Json out;
        detail::DepthLimitedSax sax(out);
        if (!Json::sax_parse(text, &sax)) {
            if (sax.tooDeep())
                return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (refused)");
            return fail("not valid JSON");
        }
        return out;
    } catch (const Json::exception& e) { // parse_error, and out_of_range for a number like 1e999
        return fail(e.what());
    }
}

template <JsonCodable T>
Result<void> fromJsonText(std::string_view text, T& value) {
    auto parsed = parseJson(text);
    if (!parsed) return fail(parsed.error());
    return fromJson(*parsed, value);
}

} // namespace rt
