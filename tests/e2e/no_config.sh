# A source folder without SYSARQ.DB, with sub-folders to walk through.
mkdir -p "$SET/vazio/dentro"
