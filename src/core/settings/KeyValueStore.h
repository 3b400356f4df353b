#pragma once
// A store of user preferences: one key per setting, values as JSON (booleans, numbers, strings,
// arrays, objects). The platform layer backs it with the INI-format user defaults; tests use
// MemoryKeyValueStore.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::core {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<nlohmann::json> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const nlohmann::json& value) = 0;
    virtual void remove(const std::string& key) = 0;
    virtual std::vector<std::string> keys() const = 0;

    bool contains(const std::string& key) const { return value(key).has_value(); }
    // The boolean at key, or fallback when absent or not a boolean.
    bool boolean(const std::string& key, bool fallback = false) const {
        const auto v = value(key);
        return v && v->is_boolean() ? v->get<bool>() : fallback;
    }
};

class MemoryKeyValueStore : public KeyValueStore {
public:
    std::optional<nlohmann::json> value(const std::string& key) const override {
        const auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void setValue(const std::string& key, const nlohmann::json& value) override { values_[key] = value; }
    void remove(const std::string& key) override { values_.erase(key); }
    std::vector<std::string> keys() const override {
        std::vector<std::string> out;
        for (const auto& [k, v] : values_)
            out.push_back(k);
        return out;
    }

private:
    std::map<std::string, nlohmann::json> values_;
};

} // namespace sorvane::core
