int JString(void);
