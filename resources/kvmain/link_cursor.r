# The pointing hand shown over a link line of the checker windows; its hot spot is the tip of
# the finger.
resource 'CURS' (1011) {
	$"0600 0900 0900 0900 09C0 0938 6926 9802"
	$"8802 4002 2002 2004 1004 0808 0408 07F8",
	$"0600 0F00 0F00 0F00 0FC0 0FF8 6FFE FFFE"
	$"FFFE 7FFE 3FFE 3FFC 1FFC 0FF8 07F8 07F8",
	{0, 6}
};
