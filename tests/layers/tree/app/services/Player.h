int Player(void);
