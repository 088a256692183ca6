uniform vec4 blend_color;

out vec4 color;

void main()
{
	color = blend_color;
}
