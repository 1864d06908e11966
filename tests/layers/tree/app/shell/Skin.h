int Skin(void);
