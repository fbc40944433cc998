# The installation set in a folder of its own, setup.exe inside it; the record
# is there only, so page 2 shows that the wizard read the set's folder.
mkdir -p "$SET/conjunto"
mv "$SET/SYSARQ.DB" "$SET/conjunto/"
SETUP_AT=conjunto/setup.exe
