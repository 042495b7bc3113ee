; The Windows installer (windows.sh runs makensis with -DVERSION, -DSOURCE: the
; staged Zorvex folder, -DICON and -DOUTFILE). It installs for the current user
; only, without administrator rights, into %LOCALAPPDATA%\Programs\Zorvex: the
; game writes its working files beside its executable, so its folder must be
; one the player can write. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvex"

Name "Zorvex"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Zorvex"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Zorvex"
VIAddVersionKey "FileDescription" "Zorvex installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Zorvex developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd
Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Zorvex"
  SetOutPath "$INSTDIR"
  File "${SOURCE}\zorvex.exe"
  File "${SOURCE}\1"
  File "${SOURCE}\2"
  File "${SOURCE}\3"
  File "${SOURCE}\4"
  File "${SOURCE}\midas11.dll"
  File "${SOURCE}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the game in its folder (the output path set above), where
  ; the music marker is.
  CreateShortcut "$SMPROGRAMS\Zorvex.lnk" "$INSTDIR\zorvex.exe" "" "$INSTDIR\zorvex.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Zorvex"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Zorvex developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zorvex.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Zorvex.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The game's files, and the working files a game that was stopped hard may
  ; have left.
  Delete "$INSTDIR\zorvex.exe"
  Delete "$INSTDIR\1"
  Delete "$INSTDIR\2"
  Delete "$INSTDIR\3"
  Delete "$INSTDIR\4"
  Delete "$INSTDIR\midas11.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\game.mod"
  Delete "$INSTDIR\grafik.bmp"
  Delete "$INSTDIR\font.bmp"
  Delete "$INSTDIR\s1.wav"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
