int Language(void);
