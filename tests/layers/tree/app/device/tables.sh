#!/bin/sh
# include the shell's colours in the table: app/shell/Skin.h
echo tables
