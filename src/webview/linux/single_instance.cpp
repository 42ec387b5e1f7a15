#include "webview/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include "util/json.h"

namespace vx {

struct SingleInstance::Impl {
    std::filesystem::path path;
    Handler handler;
    GSocketService* service = nullptr;

    ~Impl()
    {
        if (service) {
            g_socket_service_stop(service);
            g_signal_handlers_disconnect_by_data(service, this);
            g_object_unref(service);
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
};

namespace {

// One hand-over message being read: {"args": [...], "cwd": "..."}.
struct Incoming {
    GSocketConnection* connection;
    SingleInstance::Handler handler;
    std::string text;
    char buffer[4096];
};

constexpr std::size_t kMaxMessage = 1 << 20;

void read_more(Incoming* in);

void on_read(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* in = static_cast<Incoming*>(data);
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    // A message past the limit is cut off here: the sender's write fails.
    if (n > 0 && in->text.size() + static_cast<std::size_t>(n) <= kMaxMessage) {
        in->text.append(in->buffer, static_cast<std::size_t>(n));
        read_more(in);
        return;
    }
    if (n == 0) {
        std::vector<std::string> args;
        std::string cwd;
        if (auto json = parse_json_strict(in->text); json && json->is_object()) {
            const Json& value = *json;
            read_string_list(value.contains("args") ? &value["args"] : nullptr, args);
            read_string(value.contains("cwd") ? &value["cwd"] : nullptr, cwd);
        }
        if (in->handler)
            in->handler(std::move(args), std::move(cwd));
    }
    g_object_unref(in->connection);
    delete in;
}

void read_more(Incoming* in)
{
    GInputStream* stream = g_io_stream_get_input_stream(G_IO_STREAM(in->connection));
    g_input_stream_read_async(stream, in->buffer, sizeof in->buffer, G_PRIORITY_DEFAULT, nullptr, on_read, in);
}

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data)
{
    auto* impl = static_cast<SingleInstance::Impl*>(data);
    read_more(new Incoming{G_SOCKET_CONNECTION(g_object_ref(connection)), impl->handler, {}, {}});
    return TRUE;
}

// What became of a hand-over. No instance listens on a leftover socket of
// an ended run (the connection is refused) or where there is no socket at
// all; one that listens but did not take the message, or could not take
// the connection yet (its queue of connections is full), runs all the same.
enum class HandOver { made, nobody_listens, refused };

HandOver hand_over(const std::filesystem::path& path, const std::vector<std::string>& args, const std::string& cwd)
{
    GSocketClient* client = g_socket_client_new();
    g_socket_client_set_timeout(client, 5);
    GSocketAddress* address = g_unix_socket_address_new(path.c_str());
    GError* error = nullptr;
    GSocketConnection* connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, &error);
    g_object_unref(address);
    g_object_unref(client);
    if (!connection) {
        const bool nobody = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)
            || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
        g_clear_error(&error);
        return nobody ? HandOver::nobody_listens : HandOver::refused;
    }
    OrderedJson message = {{"args", args}, {"cwd", cwd}};
    std::string text = dump_compact(message);
    HandOver outcome = HandOver::refused;
    // Sent, a longer message would be cut off; the running instance,
    // finding the connection empty, still comes forward.
    if (text.size() <= kMaxMessage) {
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        gsize written = 0;
        if (g_output_stream_write_all(out, text.data(), text.size(), &written, nullptr, nullptr))
            outcome = HandOver::made;
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
    return outcome;
}

// Held while a start looks for a running instance and, finding none, takes
// the socket: two starts at once would otherwise each remove the other's
// fresh socket and both run.
class StartLock {
public:
    explicit StartLock(const std::filesystem::path& socket_path)
        : fd_(::open((socket_path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // Without a lock file the start goes on unguarded, as before.
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StartLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_;
};

} // namespace

SingleInstance::SingleInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
SingleInstance::~SingleInstance() = default;

std::filesystem::path SingleInstance::default_socket_path(std::string_view identifier)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base
        = runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::path(g_get_user_runtime_dir());
    return base / (std::string(identifier) + ".sock");
}

std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> SingleInstance::acquire(
    const std::filesystem::path& socket_path, const std::vector<std::string>& args, const std::string& cwd,
    Handler handler)
{
    {
        std::error_code ec;
        std::filesystem::create_directories(socket_path.parent_path(), ec);
    }
    StartLock lock(socket_path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HandOver handed = hand_over(socket_path, args, cwd);
        if (handed == HandOver::made)
            return {Outcome::handed_over, nullptr};
        // An instance that answered runs: its socket stays.
        if (handed == HandOver::refused)
            return {Outcome::refused, nullptr};
        // Nobody listens: a leftover socket file of an ended run goes.
        std::error_code ec;
        std::filesystem::remove(socket_path, ec);

        auto impl = std::make_unique<Impl>();
        impl->path = socket_path;
        impl->handler = std::move(handler);
        impl->service = g_socket_service_new();
        GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
        bool bound = g_socket_listener_add_address(G_SOCKET_LISTENER(impl->service), address, G_SOCKET_TYPE_STREAM,
                                                   G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
        g_object_unref(address);
        if (bound) {
            g_signal_connect(impl->service, "incoming", G_CALLBACK(on_incoming), impl.get());
            g_socket_service_start(impl->service);
            return {Outcome::primary, std::unique_ptr<SingleInstance>(new SingleInstance(std::move(impl)))};
        }
        // Another start bound it first: hand over to that one instead.
        g_object_unref(impl->service);
        impl->service = nullptr;
        handler = std::move(impl->handler);
    }
    // No guard could be set up: run without one rather than not at all.
    return {Outcome::primary, nullptr};
}

void SingleInstance::answer_quit_requests(QuitHandler) { }

} // namespace vx
