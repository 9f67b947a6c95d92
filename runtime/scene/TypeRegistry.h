#pragma once
// The registry of component types: a name for scene documents, a factory, the field operations made
// from the type's one field list, and the methods that buttons and animation events may call by name.
//
//   class Knob : public Component {
//   public:
//       Ref<Node> highlight;
//       int number = 0;
//       template <class V> void fields(V& v) { v("highlight", highlight); v("number", number); }
//       static void methods(MethodList<Knob>& m) { m("OnClick", &Knob::OnClick); }
//       void OnClick();
//   };
//   registerComponent<Knob>("Knob");   // once, from the library's registration function

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "runtime/scene/Object.h"

#include <nlohmann/json_fwd.hpp>

namespace rt {

class Component;
class FieldCloner;
class JsonReader;
class JsonWriter;

/// The argument a binding passes to a method called by name.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

struct MethodEntry {
    std::string name;
    std::function<void(Component&, const MethodArg&)> call;
};

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    // Made from the type's field list; empty for types without fields.
    bool (*read)(Component&, JsonReader&, const nlohmann::ordered_json&) = nullptr;
    void (*write)(const Component&, JsonWriter&, nlohmann::ordered_json&) = nullptr;
    void (*clone)(const Component&, Component&, const FieldCloner&) = nullptr;
    std::vector<MethodEntry> methods;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    ComponentType& add(ComponentType type);
    const ComponentType* find(std::string_view name) const;
    const ComponentType* typeOf(const Component& c) const;
    const MethodEntry* findMethod(const Component& c, std::string_view name) const;

private:
    std::vector<std::unique_ptr<ComponentType>> m_types;
    std::unordered_map<std::string, ComponentType*> m_byName;
    std::unordered_map<std::type_index, ComponentType*> m_byType;
};

/// Collects the methods a type offers by name. Methods take nothing, or one bool, int, float, string or
/// object reference.
template <class T>
class MethodList {
public:
    explicit MethodList(std::vector<MethodEntry>& out) : m_out(out) {}
    void operator()(std::string name, void (T::*method)()) {
        m_out.push_back(
            {std::move(name), [method](Component& c, const MethodArg&) { (static_cast<T&>(c).*method)(); }});
    }
    template <class A>
    void operator()(std::string name, void (T::*method)(A)) {
        using Plain = std::remove_cvref_t<A>;
        m_out.push_back({std::move(name), [method](Component& c, const MethodArg& arg) {
                             if (auto* v = std::get_if<Plain>(&arg))
                                 (static_cast<T&>(c).*method)(*v);
                             else
                                 (static_cast<T&>(c).*method)(Plain{});
                         }});
    }

private:
    std::vector<MethodEntry>& m_out;
};

} // namespace rt
