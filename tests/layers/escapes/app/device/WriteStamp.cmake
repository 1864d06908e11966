file(WRITE "${OUT}" "#include <app/shell/Skin.h>\nconstexpr int DeviceStamp = 1;\n")
