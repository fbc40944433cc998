# The system's archive carries another name than the record's system.
source "$here/install_set.sh"
make_install_set
mv "$SET/DEMO.BCK" "$SET/DEMO2.BCK"
mv "$SET/DEMO.SUM" "$SET/DEMO2.SUM"
