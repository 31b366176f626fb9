// The baseline for the start-up benchmark: a bare layered window of the program's size,
// drawn once with UpdateLayeredWindow and shown, with nothing else to load.
#include <windows.h>

#include <cstdint>
#include <vector>

// Only WM_DESTROY is handled, posting the quit that ends the message loop; everything else goes to
// the default procedure.
LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"BareWindow";
  RegisterClassW(&windowClass);
  const int width = 520, height = 230;
  // Centred on the primary screen: on a 1920-pixel-wide screen x is (1920 - 520) / 2 = 700.
  HWND hwnd = CreateWindowExW(WS_EX_LAYERED, L"BareWindow", L"", WS_POPUP,
                              (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                              nullptr, nullptr, instance, nullptr);
  BITMAPINFO info{};
  // A negative height makes the DIB top-down; 32 bits give each pixel an alpha byte, as ULW_ALPHA
  // needs.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, bitmap);
  // The top byte of each pixel is alpha 0xFF, so every pixel is fully opaque and its colour needs
  // no premultiplying for AC_SRC_ALPHA.
  std::fill_n(static_cast<std::uint32_t*>(bits), width * height, 0xFFF0F0F0u);
  POINT source{0, 0};
  SIZE size{width, height};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ShowWindow(hwnd, SW_SHOW);
  // With no destination point the window keeps its creation position; the whole bitmap from (0,0)
  // becomes its picture.
  UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, dc, &source, 0, &blend, ULW_ALPHA);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return 0;
}
