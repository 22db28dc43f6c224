#pragma once
// Ownership of GLib memory and GObject references as values: each handle gives back what it
// owns exactly once, when it goes.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace merkalo {

// One reference to a GObject (or to anything g_object_unref takes), given back when dropped.
// Adopts a reference the caller already owns; ref() takes a new one.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    explicit GObjectPtr(T* owned) : object_(owned) {}
    static GObjectPtr ref(T* borrowed) { return GObjectPtr(borrowed ? static_cast<T*>(g_object_ref(borrowed)) : nullptr); }
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() { reset(); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference on (to a call that takes ownership).
    T* release() { return std::exchange(object_, nullptr); }
    void reset(T* owned = nullptr) {
        if (T* old = std::exchange(object_, owned)) g_object_unref(old);
    }

private:
    T* object_ = nullptr;
};

template <auto Free>
struct GlibFree {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};

// Memory or a boxed value of GLib, given back with its own free function.
template <typename T, auto Free>
using GlibPtr = std::unique_ptr<T, GlibFree<Free>>;

using GCharPtr = GlibPtr<gchar, g_free>;        // strings GLib hands over (paths, addresses)
using GStrvPtr = GlibPtr<gchar*, g_strfreev>;   // NULL-terminated string arrays
using GErrorPtr = GlibPtr<GError, g_error_free>;
using GBytesPtr = GlibPtr<GBytes, g_bytes_unref>;

// A list that owns its GObjects as well (gtk_file_chooser_get_files).
inline void free_object_list(GSList* list) { g_slist_free_full(list, g_object_unref); }
using GObjectListPtr = GlibPtr<GSList, free_object_list>;

// For functions that report through a GError**: `call(..., error.out())`.
class GErrorSlot {
public:
    GError** out() { return &error_; }
    ~GErrorSlot() { g_clear_error(&error_); }
    GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    const char* message_or(const char* fallback) const { return error_ ? error_->message : fallback; }

private:
    GError* error_ = nullptr;
};

}  // namespace merkalo
