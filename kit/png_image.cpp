/*
 * Keeps one WIC imaging factory from StartImaging until StopImaging and uses it to turn a PNG held
 * as an RCDATA resource of the running module into premultiplied 32-bit pixels. LoadPngResource
 * returns false before StartImaging or after StopImaging, and any failed step along the resource,
 * stream, decoder, frame and conversion chain returns false.
 */
#include "kit/png_image.h"

#include <windows.h>
#include <wincodec.h>

#include "process/scoped_handle.h"

namespace kit {

namespace {

ScopedCom<IWICImagingFactory> gImaging;

}  // namespace

bool StartImaging() {
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory)))) {
    return false;
  }
  gImaging.Reset(factory);
  return true;
}

void StopImaging() { gImaging.Reset(); }

bool LoadPngResource(int id, Image& image) {
  if (!gImaging) return false;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  void* bytes = loaded ? LockResource(loaded) : nullptr;
  // A missing or empty resource fails before any WIC object is made.
  if (!bytes || size == 0) return false;

  IWICStream* rawStream = nullptr;
  if (FAILED(gImaging.Get()->CreateStream(&rawStream))) return false;
  ScopedCom<IWICStream> stream(rawStream);
  if (FAILED(stream.Get()->InitializeFromMemory(static_cast<BYTE*>(bytes), size))) return false;
  IWICBitmapDecoder* rawDecoder = nullptr;
  if (FAILED(gImaging.Get()->CreateDecoderFromStream(stream.Get(), nullptr,
                                                     WICDecodeMetadataCacheOnDemand, &rawDecoder))) {
    return false;
  }
  ScopedCom<IWICBitmapDecoder> decoder(rawDecoder);
  IWICBitmapFrameDecode* rawFrame = nullptr;
  // Only the first frame is decoded.
  if (FAILED(decoder.Get()->GetFrame(0, &rawFrame))) return false;
  ScopedCom<IWICBitmapFrameDecode> frame(rawFrame);
  IWICBitmapSource* rawConverted = nullptr;
  // 32bppPBGRA lies in memory as the 0xAARRGGBB words Over expects, already premultiplied.
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), &rawConverted))) {
    return false;
  }
  ScopedCom<IWICBitmapSource> converted(rawConverted);
  UINT width = 0, height = 0;
  if (FAILED(converted.Get()->GetSize(&width, &height)) || width == 0 || height == 0) return false;
  Image decoded{static_cast<int>(width), static_cast<int>(height),
                std::vector<std::uint32_t>(std::size_t{width} * height)};
  // Rows are packed with no padding: a 16 x 8 image has stride 64 and a 512-byte buffer.
  if (FAILED(converted.Get()->CopyPixels(nullptr, width * 4, width * height * 4,
                                         reinterpret_cast<BYTE*>(decoded.pixels.data())))) {
    return false;
  }
  // The caller's image is replaced only here, so on any failure it keeps what it held.
  image = std::move(decoded);
  return true;
}

}  // namespace kit
