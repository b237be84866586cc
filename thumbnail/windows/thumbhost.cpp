// Test host for the provider DLL, run under Wine: loads the DLL as the shell does (no
// registration needed), checks the COM contract and writes each thumbnail's pixels.
//
//   thumbhost DLL OUTDIR [PACKAGE SIZE NAME]...
//
// Prints one "ok NAME" or "FAIL NAME: ..." line per check; writes OUTDIR\NAME.bgra (two
// 32-bit little-endian numbers, width and height, then top-down 0xAARRGGBB pixels). The exit
// code is the number of failed checks.
#include "thumbclsid.h"

#include <windows.h>
#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using GetClassObjectFn = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
using PlainFn = HRESULT(__stdcall*)();

// Incremented only in check() and returned by wmain, even when a missing export or object ends the
// run early, so the exit code counts the failures seen so far.
int g_failures = 0;

// Gives back null when the DLL has no such export, because the casts keep a null pointer null;
// wmain tests all four results before calling through them.
template <typename F>
F exported(HMODULE dll, const char* name)
{
    // The step through void* avoids the warning GCC can give for a direct cast between unrelated
    // function pointer types.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

void check(const char* name, bool ok, const std::string& detail = {})
{
    if (ok) {
        std::printf("ok %s\n", name);
    } else {
        ++g_failures;
        std::printf("FAIL %s: %s\n", name, detail.c_str());
    }
}

// Zero-padded to eight digits, so E_NOINTERFACE reads 0x80004002; with the terminator that is 11
// characters, inside the 16-byte buffer.
std::string hex(HRESULT hr)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
    return b;
}

// Compares the exact code, not just success or failure: S_FALSE where S_OK is wanted fails, which
// the DllCanUnloadNow checks depend on.
void checkHr(const char* name, HRESULT got, HRESULT want)
{
    check(name, got == want, "got " + hex(got) + ", want " + hex(want));
}

// Returns an empty vector if the file can't be opened, measured or read, or holds 1 GiB or more,
// so callers can't tell these cases from an empty file.
std::vector<BYTE> readFile(const std::wstring& path)
{
    std::vector<BYTE> data;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return data;
    LARGE_INTEGER size{};
    // The limit keeps the size within a DWORD for the single ReadFile call below.
    if (GetFileSizeEx(f, &size) && size.QuadPart < (1LL << 30)) {
        data.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(f, data.data(), DWORD(data.size()), &got, nullptr))
            got = 0;
        // Trims to the bytes really read, so a short read leaves no zero-filled tail and a failed
        // one leaves nothing.
        data.resize(got);
    }
    CloseHandle(f);
    return data;
}

// The stream holds its own copy of the bytes, so a temporary vector may be passed. The caller owns
// the one reference it starts with.
IStream* memoryStream(const std::vector<BYTE>& bytes)
{
    return SHCreateMemStream(bytes.empty() ? nullptr : bytes.data(), UINT(bytes.size()));
}

// A stream's reference count, read by one AddRef/Release pair.
ULONG refsOf(IStream* s)
{
    // Release returns the count left after the pair: a stream held only by the host goes 1, 2, 1
    // and yields 1.
    s->AddRef();
    return s->Release();
}

// Width, height and bits are set as soon as the bitmap can be queried, so the caller can print
// them even when this returns false for a wrong depth or a file error. The bitmap stays the
// caller's to delete.
bool writePixels(const std::wstring& path, HBITMAP bitmap, LONG& width, LONG& height,
                 WORD& bits)
{
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) == 0)
        return false;
    width = info.bmWidth;
    height = info.bmHeight;
    bits = info.bmBitsPixel;
    // The DIB section's own memory, as the shell reads it.
    if (!info.bmBits || bits != 32)
        return false;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    const std::uint32_t header[2] = {std::uint32_t(width), std::uint32_t(height)};
    DWORD done = 0;
    bool ok = WriteFile(f, header, sizeof header, &done, nullptr);
    // At 32 bits per pixel rows need no padding, so the whole image is one block: 256 by 128 gives
    // 131072 bytes.
    const DWORD size = DWORD(width) * DWORD(height) * 4;
    // A short write counts as failure too, hence the comparison of done with size.
    ok = ok && WriteFile(f, info.bmBits, size, &done, nullptr) && done == size;
    CloseHandle(f);
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // argv[0], DLL and OUTDIR make three, and the rest must come in threes: argc 3 or 6 passes, 5
    // does not.
    if (argc < 3 || (argc - 3) % 3 != 0) {
        std::printf("usage: thumbhost DLL OUTDIR [PACKAGE SIZE NAME]...\n");
        return 100;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HMODULE dll = LoadLibraryW(argv[1]);
    check("load", dll != nullptr, "LoadLibrary failed");
    if (!dll)
        return g_failures;
    const auto getClassObject = exported<GetClassObjectFn>(dll, "DllGetClassObject");
    const auto canUnloadNow = exported<PlainFn>(dll, "DllCanUnloadNow");
    const auto registerServer = exported<PlainFn>(dll, "DllRegisterServer");
    const auto unregisterServer = exported<PlainFn>(dll, "DllUnregisterServer");
    check("exports", getClassObject && canUnloadNow && registerServer && unregisterServer,
          "missing export");
    if (!getClassObject || !canUnloadNow || !registerServer || !unregisterServer)
        return g_failures;

    // Starts as a non-null dummy, so the null check below passes only if the DLL itself cleared
    // the pointer.
    void* out = reinterpret_cast<void*>(1);
    // An interface id serves here as a class id that differs from the provider's.
    checkHr("class-unknown", getClassObject(IID_IStream, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
    check("class-unknown-null", out == nullptr, "out pointer not cleared");
    checkHr("class-other-interface", getClassObject(kThumbProviderClsid, IID_IStream, &out),
            E_NOINTERFACE);
    // Failed requests must leave nothing counted, so the DLL still reports itself free to unload.
    checkHr("unload-idle", canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    checkHr("class-factory", getClassObject(kThumbProviderClsid, IID_IClassFactory,
                                            reinterpret_cast<void**>(&factory)), S_OK);
    if (!factory)
        return g_failures;
    checkHr("unload-factory-held", canUnloadNow(), S_FALSE);

    // Any non-null outer object makes this an aggregation request; the factory is simply one at
    // hand.
    IUnknown* aggregated = nullptr;
    checkHr("aggregation", factory->CreateInstance(reinterpret_cast<IUnknown*>(factory),
                                                   IID_IUnknown,
                                                   reinterpret_cast<void**>(&aggregated)),
            CLASS_E_NOAGGREGATION);
    // The lock is taken before the factory reference is dropped, so the next check sees whether
    // the lock alone keeps the DLL loaded.
    factory->LockServer(TRUE);
    factory->Release();
    checkHr("unload-locked", canUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    checkHr("unload-unlocked", canUnloadNow(), S_OK);
    getClassObject(kThumbProviderClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));

    // An interface the object lacks: the fresh object is freed again.
    IUnknown* wrong = nullptr;
    // An object leaked here would still be counted later and turn "unload-after-release" into a
    // failure.
    checkHr("create-other-interface",
            factory->CreateInstance(nullptr, IID_IStream, reinterpret_cast<void**>(&wrong)),
            E_NOINTERFACE);

    IInitializeWithStream* init = nullptr;
    checkHr("create", factory->CreateInstance(nullptr, IID_IInitializeWithStream,
                                              reinterpret_cast<void**>(&init)), S_OK);
    // With the factory gone, "unload-object-live" below depends on the object alone.
    factory->Release();
    if (!init)
        return g_failures;
    IThumbnailProvider* provider = nullptr;
    checkHr("query-provider", init->QueryInterface(kIidThumbnailProvider,
                                                   reinterpret_cast<void**>(&provider)), S_OK);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    // Has to run before Initialize, while the object has no stream to read.
    checkHr("thumbnail-without-stream", provider->GetThumbnail(256, &bitmap, &alpha),
            E_UNEXPECTED);
    check("thumbnail-without-stream-null", bitmap == nullptr, "bitmap not cleared");

    // The first package given is the one the object keeps; a second stream is refused.
    const std::vector<BYTE> first = argc > 3 ? readFile(argv[3]) : std::vector<BYTE>{};
    IStream* kept = memoryStream(first);
    IStream* refused = memoryStream({'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
    checkHr("initialize", init->Initialize(kept, STGM_READ), S_OK);
    checkHr("initialize-twice", init->Initialize(refused, STGM_READ),
            HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
    // A count of 1 is the host's own reference, so the refused stream was not kept.
    check("initialize-twice-not-held", refsOf(refused) == 1, "second stream add-referenced");
    if (argc > 3) {
        // Needs a first package that yields a thumbnail; with no packages the stream is empty and
        // this check is skipped.
        checkHr("initialize-twice-keeps-first", provider->GetThumbnail(128, &bitmap, &alpha),
                S_OK);
        if (bitmap)
            DeleteObject(bitmap);
    }
    checkHr("unload-object-live", canUnloadNow(), S_FALSE);
    // Both pointers lead to the same object, so the stream count is meaningful only after both are
    // released.
    init->Release();
    provider->Release();
    check("stream-released", refsOf(kept) == 1, "stream still referenced after last Release");
    kept->Release();
    refused->Release();
    checkHr("unload-after-release", canUnloadNow(), S_OK);

    // Each package through a fresh object, as the shell asks for one thumbnail.
    for (int i = 3; i + 2 < argc; i += 3) {
        // The arguments are read in threes from index 3: with argc 9, i takes 3 and 6.
        const std::wstring name(argv[i + 2]);
        const std::string label(name.begin(), name.end());
        const UINT cx = UINT(_wtoi(argv[i + 1]));
        IThumbnailProvider* p = nullptr;
        getClassObject(kThumbProviderClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        factory->CreateInstance(nullptr, kIidThumbnailProvider, reinterpret_cast<void**>(&p));
        factory->Release();
        IInitializeWithStream* in = nullptr;
        p->QueryInterface(IID_IInitializeWithStream, reinterpret_cast<void**>(&in));
        IStream* s = memoryStream(readFile(argv[i]));
        in->Initialize(s, STGM_READ);
        // The host lets go before GetThumbnail, so the object must hold its own reference to the
        // stream.
        s->Release();
        in->Release();
        HBITMAP bmp = nullptr;
        alpha = WTSAT_UNKNOWN;
        const HRESULT hr = p->GetThumbnail(cx, &bmp, &alpha);
        // The bitmap is used after its provider is released, since it belongs to the caller once
        // returned.
        p->Release();
        // A failing code is printed but not counted, so a package that should give no thumbnail
        // can be listed; only a bitmap left non-null fails.
        if (FAILED(hr)) {
            std::printf("thumbnail %s %s\n", label.c_str(), hex(hr).c_str());
            check(("bitmap-null-" + label).c_str(), bmp == nullptr, "bitmap set on failure");
            continue;
        }
        LONG w = 0, h = 0;
        WORD bits = 0;
        const bool written =
            writePixels(std::wstring(argv[2]) + L"\\" + name + L".bgra", bmp, w, h, bits);
        std::printf("thumbnail %s %s %ldx%ld %u alpha=%d\n", label.c_str(), hex(hr).c_str(), w,
                    h, unsigned(bits), int(alpha));
        check(("pixels-" + label).c_str(), written, "pixels not written");
        DeleteObject(bmp);
    }
    checkHr("unload-end", canUnloadNow(), S_OK);

    // Self-registration writes the class and the handler under the user's classes and removes
    // them again.
    checkHr("register", registerServer(), S_OK);
    wchar_t value[MAX_PATH] = {};
    // In bytes, not characters, and overwritten by RegGetValueW with the length it found, hence
    // the reset before each later call.
    DWORD size = sizeof value;
    const std::wstring serverKey =
        std::wstring(L"Software\\Classes\\CLSID\\") + kThumbProviderClsidText + L"\\InprocServer32";
    // The null value name reads the key's default value.
    const LONG found = RegGetValueW(HKEY_CURRENT_USER, serverKey.c_str(), nullptr, RRF_RT_REG_SZ,
                                    nullptr, value, &size);
    check("register-server-path", found == ERROR_SUCCESS && StrStrIW(value, L"orvel_thumb_WORD"),
          "InprocServer32 missing");
    size = sizeof value;
    const LONG handler = RegGetValueW(
        HKEY_CURRENT_USER,
        L"Software\\Classes\\.orvel\\ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}", nullptr,
        RRF_RT_REG_SZ, nullptr, value, &size);
    check("register-handler",
          handler == ERROR_SUCCESS && lstrcmpiW(value, kThumbProviderClsidText) == 0,
          "thumbnail handler missing");
    checkHr("unregister", unregisterServer(), S_OK);
    size = sizeof value;
    // Only "not found" passes; another error, such as denied access, would not prove the key is
    // gone.
    check("unregister-removed",
          RegGetValueW(HKEY_CURRENT_USER, serverKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                       value, &size) == ERROR_FILE_NOT_FOUND,
          "class key left behind");

    FreeLibrary(dll);
    CoUninitialize();
    std::printf("done %d\n", g_failures);
    std::fflush(stdout);
    return g_failures;
}
