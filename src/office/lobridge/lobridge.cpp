// orvel-lo-bridge: keeps one LibreOffice running and converts documents through its UNO API, so
// that a conversion costs tens of milliseconds instead of a LibreOffice start. The program
// talks to it in lines on standard input and output:
//
//   orvel-lo-bridge SOFFICE PROFILE_URL PIPE_NAME CONNECT_SECONDS
//   → "ready <LibreOffice's process id>" or "failed\t<why>"
//   ← "convert\t<input URL>\t<output URL>\t<filter>\t<filter options>\t<import filter>\t<import options>\t<ways>"
//     ways, comma-separated: "model" loads the document without a view (the import filter must
//     be given), "nothumbnail" stores no preview picture in the package
//   → "ok", "error\t<why>" (the document failed), or "lost\t<why>" (LibreOffice is gone; the
//     bridge then ends)
//
// End of input ends LibreOffice and the bridge. LibreOffice is this program's child, in its
// process group, so that whoever ends the group ends both.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;

namespace {

rtl::OUString fromUtf8(const std::string& s)
{
    return rtl::OStringToOUString(rtl::OString(s.c_str(), sal_Int32(s.size())),
                                  RTL_TEXTENCODING_UTF8);
}

std::string toUtf8(const rtl::OUString& s)
{
    const rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    std::string out(o.getStr(), size_t(o.getLength()));
    // One line, no field separators.
    for (char& c : out) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return out;
}

void answer(const std::string& line)
{
    std::cout << line << '\n' << std::flush;
}

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

beans::PropertyValue property(const char* name, const uno::Any& value)
{
    beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

pid_t startOffice(const std::string& soffice, const std::string& profileUrl,
                  const std::string& pipe)
{
    std::vector<std::string> args{soffice,
                                  "-env:UserInstallation=" + profileUrl,
                                  "--headless",
                                  "--invisible",
                                  "--norestore",
                                  "--nolockcheck",
                                  "--nodefault",
                                  "--nologo",
                                  "--nofirststartwizard",
                                  "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its output would mix with the answers.
        if (std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout)) {
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

bool alive(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == 0;
}

class Bridge
{
public:
    // Throws uno::Exception.
    void connect(pid_t office, const std::string& pipe, int seconds)
    {
        const Reference<uno::XComponentContext> local
            = cppu::defaultBootstrap_InitialComponentContext();
        const Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
        const rtl::OUString url
            = fromUtf8("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            try {
                const Reference<uno::XComponentContext> remote(resolver->resolve(url),
                                                               UNO_QUERY_THROW);
                m_desktop = frame::Desktop::create(remote);
                m_remote = remote;
                return;
            } catch (const uno::Exception&) {
                // A first start makes the profile and starts LibreOffice once more.
                if (!alive(office) || std::chrono::steady_clock::now() > deadline)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }

    // What soffice --convert-to does: a hidden, read-only load in a new view, with the import
    // filter when one is given, then a store with the filter.
    void convert(const std::vector<std::string>& f)
    {
        std::vector<beans::PropertyValue> load{
            property("ReadOnly", uno::Any(true)), property("OpenNewView", uno::Any(true)),
            property("Hidden", uno::Any(true)), property("Silent", uno::Any(true)),
            property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE))};
        if (!f[5].empty())
            load.push_back(property("FilterName", uno::Any(fromUtf8(f[5]))));
        if (!f[6].empty())
            load.push_back(property("FilterOptions", uno::Any(fromUtf8(f[6]))));
        const std::string& ways = f[7];
        const auto has = [&](const char* way) {
            return ("," + ways + ",").find("," + std::string(way) + ",") != std::string::npos;
        };
        Reference<lang::XComponent> doc;
        if (has("model") && !f[5].empty()) {
            // A document read without a view is not laid out: what it is written to does not
            // wait for the layout of every page.
            load.push_back(property("URL", uno::Any(fromUtf8(f[1]))));
            doc.set(m_remote->getServiceManager()->createInstanceWithContext(
                        "com.sun.star.text.TextDocument", m_remote),
                    UNO_QUERY_THROW);
            try {
                Reference<frame::XLoadable>(doc, UNO_QUERY_THROW)
                    ->load(uno::Sequence<beans::PropertyValue>(load.data(),
                                                               sal_Int32(load.size())));
            } catch (...) {
                try {
                    doc->dispose();
                } catch (const uno::Exception&) {
                }
                throw;
            }
        } else {
            doc = m_desktop->loadComponentFromURL(
                fromUtf8(f[1]), "_blank", 0,
                uno::Sequence<beans::PropertyValue>(load.data(), sal_Int32(load.size())));
        }
        if (!doc.is())
            throw uno::RuntimeException("the document could not be loaded");
        struct Closer
        {
            Reference<lang::XComponent> doc;
            ~Closer()
            {
                try {
                    const Reference<util::XCloseable> closeable(doc, UNO_QUERY);
                    if (closeable.is())
                        closeable->close(true);
                    else
                        doc->dispose();
                } catch (const uno::Exception&) {
                }
            }
        } closer{doc};
        std::vector<beans::PropertyValue> store{property("FilterName", uno::Any(fromUtf8(f[3]))),
                                                property("Overwrite", uno::Any(true))};
        if (!f[4].empty())
            store.push_back(property("FilterOptions", uno::Any(fromUtf8(f[4]))));
        if (has("nothumbnail"))
            store.push_back(property("NoThumbnail", uno::Any(true)));
        const Reference<frame::XStorable> storable(doc, UNO_QUERY_THROW);
        storable->storeToURL(fromUtf8(f[2]), uno::Sequence<beans::PropertyValue>(
                                                 store.data(), sal_Int32(store.size())));
    }

    void terminate()
    {
        try {
            if (m_desktop.is())
                m_desktop->terminate();
        } catch (const uno::Exception&) {
        }
    }

private:
    Reference<frame::XDesktop2> m_desktop;
    Reference<uno::XComponentContext> m_remote;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: orvel-lo-bridge SOFFICE PROFILE_URL PIPE_NAME CONNECT_SECONDS\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const std::string soffice = argv[1];
    const std::string pipe = argv[3];
    const pid_t office = startOffice(soffice, argv[2], pipe);
    if (office < 0) {
        answer("failed\tLibreOffice could not be started");
        return 1;
    }
    // The UNO runtime of the installed LibreOffice.
    ::setenv("URE_BOOTSTRAP",
             "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
    Bridge bridge;
    try {
        bridge.connect(office, pipe, std::max(1, std::atoi(argv[4])));
    } catch (const uno::Exception& e) {
        answer("failed\t" + toUtf8(e.Message));
        ::kill(office, SIGKILL);
        return 1;
    }
    answer("ready " + std::to_string(office));

    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> f = split(line);
        if (f.size() != 8 || f[0] != "convert") {
            answer("error\tunknown request");
            continue;
        }
        try {
            bridge.convert(f);
            answer("ok");
        } catch (const lang::DisposedException& e) {
            answer("lost\t" + toUtf8(e.Message));
            ::kill(office, SIGKILL);
            return 1;
        } catch (const uno::Exception& e) {
            if (!alive(office)) {
                answer("lost\t" + toUtf8(e.Message));
                return 1;
            }
            answer("error\t" + toUtf8(e.Message));
        }
    }
    bridge.terminate();
    for (int i = 0; i < 100 && alive(office); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(office, SIGKILL);
    return 0;
}
