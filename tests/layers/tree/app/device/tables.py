# import the shell's names from app/shell/Skin.h
print("tables")
