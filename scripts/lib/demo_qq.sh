# A small QQ installation for the demo, laid anew in $WINEPREFIX on every call: the registry
# value that names QQ's folder, QQ's INI file that names its user-data folder, the two
# advertisement folders with a few files, and an advertisement bundle made by our tool from a
# tree that holds the URL file. Sets DEMO_AD, DEMO_SHOW and DEMO_PLUGIN (Linux paths).
lay_demo_qq() {
  local c=$WINEPREFIX/drive_c
  local qq="$c/Program Files/Tencent/QQ" qqWin='C:\Program Files\Tencent\QQ'
  local userData="$c/users/Public/Documents/Tencent Files"
  local userDataWin='C:\users\Public\Documents\Tencent Files'
  local source="$c/demo-bundle-source" roaming
  roaming=$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')")
  roaming=${roaming/#"$WINEPREFIX/dosdevices/c:"/$c}
  DEMO_AD="${roaming%/}/Tencent/QQ/Misc/com.tencent.advertisement"
  DEMO_SHOW="$userData/All Users/QQ/Misc/com.tencent.qqshow"
  DEMO_PLUGIN="$qq/Plugin/Com.Tencent.Advertisement"

  rm -rf "$DEMO_AD" "$DEMO_SHOW" "$DEMO_PLUGIN" "$source"
  mkdir -p "$DEMO_AD/2024" "$DEMO_SHOW/cache" "$DEMO_PLUGIN" "$source/i18n/2052" "$source/res" \
    "$c/users/Public/Documents/Tencent/QQ"
  printf 'ad picture\n' >"$DEMO_AD/banner.png"
  printf 'ad picture\n' >"$DEMO_AD/2024/corner.jpg"
  printf 'flash ad\n' >"$DEMO_SHOW/show.swf"
  printf 'gif ad\n' >"$DEMO_SHOW/cache/frame.gif"
  printf '<urls><url>http://ad.example/</url></urls>\n' >"$source/i18n/2052/urlbundle.xml.enc"
  printf '<strings/>\n' >"$source/i18n/2052/strings.xml"
  printf 'picture\n' >"$source/res/logo.png"
  wine "$WIN_BUILD/dist/.NET.xml" 'C:\demo-bundle-source' "$qqWin\\Plugin\\Com.Tencent.Advertisement\\Bundle.rdb" \
    </dev/null >/dev/null 2>&1
  rm -rf "$source"

  printf '[UserDataSet]\r\nUserDataSavePath=%s\r\n' "$userDataWin" \
    >"$c/users/Public/Documents/Tencent/QQ/UserDataInfo.ini"
  wine reg add 'HKLM\SOFTWARE\Tencent\QQ2009' /reg:32 /v Install /t REG_SZ /d "$qqWin" /f \
    </dev/null >/dev/null 2>&1
}
