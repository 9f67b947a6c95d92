#pragma once
// Field types of components that the scene documents and template copies understand, beyond the plain
// record types of runtime/base/JsonFields.h:
//   Ref<T>       another node or component of the same document: its id in JSON, remapped in copies
//   Asset<T>     a shared asset (texture, clip, font) named by its path inside the bundle (Asset.h)
// and registerComponent<T>(name), which turns a type's field list into reading, writing and copying.
// Component headers include Asset.h only; this header (and the JSON library) belongs in the .cpp files
// that register components.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/base/JsonFields.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

/// What a document read carries through the field codecs.
struct SceneReadContext {
    std::unordered_map<int64_t, Object*> ids;
    AssetSource* assets = nullptr;
    std::string document;
    std::vector<std::string> warnings;
};

/// What a document write carries: the id given to every object of the document.
struct SceneWriteContext {
    std::unordered_map<const Object*, int64_t> ids;
};

/// Maps the objects of a template to their copies.
class FieldCloner {
public:
    std::unordered_map<const Object*, Object*> map;
    template <class T>
    Ref<T> remap(const Ref<T>& r) const {
        T* t = r.get();
        if (!t) return {};
        auto it = map.find(static_cast<const Object*>(t));
        return it == map.end() ? Ref<T>(t) : Ref<T>(static_cast<T*>(it->second));
    }
};

template <class T>
struct JsonCodec<Ref<T>> {
    static void write(Json& out, const Ref<T>& value, JsonWriter& w) {
        auto* ctx = w.context<SceneWriteContext>();
        T* t = value.get();
        if (!t || !ctx) return void(out = nullptr);
        auto it = ctx->ids.find(static_cast<const Object*>(t));
        out = it == ctx->ids.end() ? Json(nullptr) : Json(it->second);
    }
    static bool read(const Json& in, Ref<T>& value, JsonReader& r) {
        if (in.is_null()) return value.reset(), true;
        auto* ctx = r.context<SceneReadContext>();
        if (!in.is_number_integer() || !ctx) return r.fail("expected an object id");
        auto it = ctx->ids.find(in.get<int64_t>());
        if (it == ctx->ids.end()) return r.fail("dangling reference to id " + in.dump());
        T* t = dynamic_cast<T*>(it->second);
        if (!t) return r.fail("id " + in.dump() + " is not a " + typeid(T).name());
        value = t;
        return true;
    }
};

template <class T>
struct JsonCodec<Asset<T>> {
    static void write(Json& out, const Asset<T>& value, JsonWriter&) {
        out = value.path.empty() ? Json(nullptr) : Json(value.path);
    }
    static bool read(const Json& in, Asset<T>& value, JsonReader& r) {
        if (in.is_null()) return value = {}, true;
        if (!in.is_string()) return r.fail("expected an asset path");
        value.path = in.get<std::string>();
        value.value.reset();
        auto* ctx = r.context<SceneReadContext>();
        if (ctx && ctx->assets) {
            std::string error;
            value.value = std::static_pointer_cast<T>(ctx->assets->load(typeid(T), value.path, error));
            // A missing picture or sound is bad content, not a broken screen: note it and go on.
            if (!value.value) ctx->warnings.push_back(value.path + ": " + error);
        }
        return true;
    }
};

// ---- copying fields between a template and its copy ----

template <class T>
void cloneValue(const T& src, T& dst, const FieldCloner& c);

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Fields are visited twice: once on the template to collect their addresses, once on the copy to fill in.
struct FieldAddresses {
    std::vector<const void*> addresses;
    template <class F, class... Extra>
    void operator()(std::string_view, F& field, const Extra&...) {
        addresses.push_back(&field);
    }
};
struct FieldFill {
    const std::vector<const void*>& addresses;
    const FieldCloner& cloner;
    size_t next = 0;
    template <class F, class... Extra>
    void operator()(std::string_view, F& field, const Extra&...) {
        cloneValue(*static_cast<const F*>(addresses[next++]), field, cloner);
    }
};
template <class T>
void cloneFields(const T& src, T& dst, const FieldCloner& c) {
    FieldAddresses a;
    const_cast<T&>(src).fields(a);
    FieldFill f{a.addresses, c};
    dst.fields(f);
}
} // namespace detail

template <class T>
void cloneValue(const T& src, T& dst, const FieldCloner& c) {
    if constexpr (detail::IsRef<T>::value) {
        dst = c.remap(src);
    } else if constexpr (detail::IsVector<T>::value) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i)
            cloneValue(src[i], dst[i], c);
    } else if constexpr (HasFields<T>) {
        detail::cloneFields(src, dst, c);
    } else {
        dst = src;
    }
}

/// Registers a component type under `name`. T lists its fields with fields(V&) and may list methods
/// callable by name with a static methods(MethodList<T>&).
template <class T>
ComponentType& registerComponent(std::string name) {
    ComponentType t;
    t.name = std::move(name);
    t.type = std::type_index(typeid(T));
    t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (HasFields<T>) {
        t.read = [](Component& c, JsonReader& r, const Json& in) {
            return JsonCodec<T>::read(in, static_cast<T&>(c), r);
        };
        t.write = [](const Component& c, JsonWriter& w, Json& out) {
            JsonCodec<T>::write(out, static_cast<const T&>(c), w);
        };
        t.clone = [](const Component& src, Component& dst, const FieldCloner& cl) {
            detail::cloneFields(static_cast<const T&>(src), static_cast<T&>(dst), cl);
        };
    }
    if constexpr (requires(MethodList<T> & m) { T::methods(m); }) {
        MethodList<T> list(t.methods);
        T::methods(list);
    }
    return TypeRegistry::instance().add(std::move(t));
}

} // namespace rt
