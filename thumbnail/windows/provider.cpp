// The Explorer thumbnail provider of native packages: an in-process COM server with one class.
#include "gdipainter.h"
#include "layout.h"
#include "thumbclsid.h"
#include "thumbnail.h"

#include <windows.h>
#include <objbase.h>
#include <olectl.h>
#include <propsys.h>
#include <thumbcache.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

using namespace orvel::thumb;

namespace {

// Live thumbnail objects, references on the factory and server locks.
std::atomic<long> g_objects{0};
// Set when the DLL is loaded; registration uses it to find the DLL's own path.
HMODULE g_module = nullptr;

// The shell's thumbnail handler key under a file type.
constexpr wchar_t kThumbnailHandlerKey[] =
    L"Software\\Classes\\.orvel\\ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";

// Decodes bytes in the system's ANSI code page, for packageParagraphs. Empty input, a failed
// conversion or a length that does not fit the int parameter gives empty text.
std::u32string ansiToText(std::string_view bytes)
{
    std::u32string out;
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return out;
    // The first call only counts the UTF-16 units; the second fills the buffer.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return out;
    std::wstring w(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), w.data(), n);
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char32_t c = w[i];
        // Joins a surrogate pair into one character: D83D DE00 becomes U+1F600. A surrogate
        // without its partner is passed through unchanged.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
            w[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(w[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The whole stream from its start in 64 KiB chunks while reads succeed and give bytes; stops
// once more than the read limit has come in.
std::vector<std::uint8_t> readStream(IStream* stream)
{
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<std::uint8_t> data;
    while (data.size() <= kReadLimit) {
        const std::size_t at = data.size();
        data.resize(at + kReadChunk);
        ULONG got = 0;
        const HRESULT hr = stream->Read(data.data() + at, ULONG(kReadChunk), &got);
        // Cut to what arrived; the minimum keeps the size right even if a stream reports more than
        // was asked for.
        data.resize(at + std::min<std::size_t>(got, kReadChunk));
        if (FAILED(hr) || got == 0)
            break;
    }
    return data;
}

// The thumbnail as a top-down 32-bit DIB section; nothing when there is none to make.
HBITMAP makeThumbnail(IStream* stream, UINT cx)
{
    // A size above kMaxSize is passed as 0, which also keeps large unsigned values from turning
    // negative in the conversion.
    const auto geometry = geometryFor(cx > UINT(kMaxSize) ? 0 : int(cx));
    if (!geometry)
        return nullptr;
    const std::vector<std::uint8_t> data = readStream(stream);
    if (data.empty())
        return nullptr;
    const auto paragraphs = packageParagraphs(data, ansiToText);
    if (!paragraphs)
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = geometry->width;
    // The negative height is what makes the rows run top-down. At 32 bits a pixel the rows have no
    // padding, so the pixels can later be treated as one run.
    info.bmiHeader.biHeight = -geometry->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // bits points into memory that belongs to the bitmap and is valid only as long as the bitmap
    // is.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    try {
        // Lives inside the try block so that its destructor restores the font and deletes its own
        // before the context goes, on success and on an exception alike.
        GdiPainter painter(dc);
        drawPage(*paragraphs, *geometry, painter);
    } catch (...) {
        // Releases in reverse order: the bitmap leaves the context before either is deleted.
        // GetThumbnail turns the exception into E_FAIL.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        throw;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // GDI may still hold drawing calls in a batch; they must be finished before the pixels are
    // touched directly.
    GdiFlush();
    // GDI leaves the alpha byte at 0; the caller is told the bitmap is ARGB.
    makeOpaque(static_cast<std::uint32_t*>(bits),
               std::size_t(geometry->width) * std::size_t(geometry->height));
    // Ownership passes to the caller.
    return bitmap;
}

// One thumbnail request as a COM object: Initialize stores the stream, then GetThumbnail renders
// from it. The object counts itself in g_objects for its whole life, which keeps the DLL loaded,
// and deletes itself with its last reference.
class Thumb final : public IInitializeWithStream, public IThumbnailProvider
{
public:
    Thumb() { ++g_objects; }
    Thumb(const Thumb&) = delete;
    Thumb& operator=(const Thumb&) = delete;

    IFACEMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // Both bases derive from IUnknown, so one of them is chosen for it: COM identifies an
        // object by getting the same IUnknown pointer every time.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IInitializeWithStream))
            *ppv = static_cast<IInitializeWithStream*>(this);
        else if (IsEqualIID(riid, kIidThumbnailProvider))
            *ppv = static_cast<IThumbnailProvider*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_refs); }
    IFACEMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local because m_refs no longer exists after the delete.
        const long left = --m_refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    IFACEMETHODIMP Initialize(IStream* stream, DWORD) override
    {
        // The stream can be set only once; a second call leaves the first one in place.
        if (m_stream)
            return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
        if (!stream)
            return E_INVALIDARG;
        m_stream = stream;
        // The matching Release is in the destructor.
        m_stream->AddRef();
        return S_OK;
    }

    IFACEMETHODIMP GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override
    {
        if (!bitmap)
            return E_POINTER;
        *bitmap = nullptr;
        if (!m_stream)
            return E_UNEXPECTED;
        // A C++ exception must not cross the COM boundary, so a failed allocation or font creation
        // ends as E_FAIL.
        try {
            HBITMAP made = makeThumbnail(m_stream, cx);
            if (!made)
                return E_FAIL;
            *bitmap = made;
            if (alpha)
                *alpha = WTSAT_ARGB;
            return S_OK;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    // Private, so that outside code has to go through Release.
    ~Thumb()
    {
        if (m_stream)
            m_stream->Release();
        --g_objects;
    }

    // Starts at 1, the reference held by whoever creates the object.
    std::atomic<long> m_refs{1};
    IStream* m_stream = nullptr;
};

// Creates Thumb objects on request. The one instance, g_factory, is static and is not deleted when
// its references run out.
class Factory final : public IClassFactory
{
public:
    IFACEMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static: its references only keep the module loaded.
    IFACEMETHODIMP_(ULONG) AddRef() override { return ULONG(++g_objects); }
    IFACEMETHODIMP_(ULONG) Release() override { return ULONG(--g_objects); }

    IFACEMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The nothrow form gives null instead of an exception, which could not leave this method.
        Thumb* thumb = new (std::nothrow) Thumb();
        if (!thumb)
            return E_OUTOFMEMORY;
        const HRESULT hr = thumb->QueryInterface(riid, ppv);
        // Drops the creation reference. After a successful query the count goes 1, 2, 1 and the
        // caller owns the object; after a failed one it reaches 0 and the object is gone.
        thumb->Release();
        return hr;
    }
    // A lock counts like a live object, so DllCanUnloadNow refuses until it is undone.
    IFACEMETHODIMP LockServer(BOOL lock) override
    {
        if (lock)
            ++g_objects;
        else
            --g_objects;
        return S_OK;
    }
};

Factory g_factory;

// Creates the key if needed and writes one string value; a null name means the key's default
// value.
bool setValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY k = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminating null: "Apartment" takes (9 + 1) * 2 = 20.
    const LONG r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

std::wstring classKey()
{
    return std::wstring(L"Software\\Classes\\CLSID\\") + kThumbProviderClsidText;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        // Only process attach is handled here, so thread notifications are switched off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(clsid, kThumbProviderClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    // On success this also takes a reference for the caller.
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" HRESULT __stdcall DllCanUnloadNow()
{
    return g_objects.load() == 0 ? S_OK : S_FALSE;
}

// Registration for the current user, for development machines; the installer writes the same
// keys for everyone.
extern "C" HRESULT __stdcall DllRegisterServer()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH, so that counts as failure too.
    if (n == 0 || n >= MAX_PATH)
        return SELFREG_E_CLASS;
    const std::wstring key = classKey();
    // The class key leads COM to this DLL and the handler key leads the file type to the class.
    // Writing stops at the first value that fails.
    const bool ok = setValue(HKEY_CURRENT_USER, key, nullptr, L"ORVEL WORD thumbnail provider") &&
                    setValue(HKEY_CURRENT_USER, key + L"\\InprocServer32", nullptr, path) &&
                    setValue(HKEY_CURRENT_USER, key + L"\\InprocServer32", L"ThreadingModel",
                             L"Apartment") &&
                    setValue(HKEY_CURRENT_USER, kThumbnailHandlerKey, nullptr,
                             kThumbProviderClsidText);
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT __stdcall DllUnregisterServer()
{
    // Both trees are tried before either result is judged, so a failure on one does not keep the
    // other. A key that is already absent counts as removed, which lets the call be repeated.
    const LONG a = RegDeleteTreeW(HKEY_CURRENT_USER, classKey().c_str());
    const LONG b = RegDeleteTreeW(HKEY_CURRENT_USER, kThumbnailHandlerKey);
    const auto gone = [](LONG r) { return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND; };
    return gone(a) && gone(b) ? S_OK : SELFREG_E_CLASS;
}
